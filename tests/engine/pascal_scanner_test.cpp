// The Pascal scanner: which kind each token of a line comes out as, one row per rule, with the
// negatives beside the positives. A run is shown as <K:text>, K one of R (reserved word), D (directive
// word), C (comment), $ (compiler directive), S (string), N (number), A (asm body); plain text as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pascal_scanner.h"

namespace vornikel::pascal {
namespace {

// Feeds lines to the scanner and writes the runs it sends back as marked text, so that a whole
// line's kinds can be compared as one string. Scan makes one state for the dialect and hands it to
// ScanLine line after line, with a fresh sink per line; lines must go in order, since the state
// carries open comments, strings, asm bodies, classes and routine heads into the next. A table of
// rows drives the parameterised test. Two further tests check directive words used as routine
// names, and that the runs of generated lines join up to the line itself.
class Marker final : public RunSink {
public:
    void Write(std::span<const Run> runs) override {
        for (const Run& r : runs) {
            // An empty plain run would leave no trace in out, so it is caught here.
            EXPECT_FALSE(r.text.empty());
            // Indexed by the value of RunKind, so the letters must stand in the order of the enum;
            // a kind put in between would shift the ones after it. The ? fills the place of
            // kPlain, which takes the branch below.
            static constexpr char kLetters[] = "?RDC$SNA";
            if (r.kind == RunKind::kPlain) {
                // Two plain runs side by side look like one here, while two marked runs of one
                // kind stay apart: 'a'#13#10'b' must come as a single <S:...>.
                out += r.text;
            } else {
                out += '<';
                out += kLetters[static_cast<int>(r.kind)];
                out += ':';
                out += r.text;
                out += '>';
            }
        }
    }
    std::string out;
};

std::vector<std::string> Scan(const std::vector<std::string>& lines, PascalDialect dialect) {
    // A mode directive changes the dialect inside the state: starting from kDelphi, {$mode objfpc}
    // makes operator reserved in the rest of the line, and {$MODE TP} on the next line makes try
    // plain.
    PascalState state = StartState(dialect);
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        Marker m;
        ScanLine(line, state, m);
        result.push_back(m.out);
    }
    return result;
}

struct ScanCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores.
    const char* name;
    PascalDialect dialect;
    // Given without line ends. A quoted string left open is over at the end of its line, so begin
    // on the next line is reserved, while an open comment goes on until its closing mark, however
    // many lines later.
    std::vector<std::string> lines;
    // One entry per line. In an asm body the blanks belong to the A run, as in <A: mov eax, 1 >,
    // and comments cut it in pieces; an end inside a quote or after @ does not close the body.
    std::vector<std::string> expected;
};

// Comments do not nest: { a { b } c } ends at the first closing brace and leaves c } as plain
// text. Underscores may stand between digits, as in 1_000_000. A string over several lines closes
// on as many quotes as opened it, so after ''''' a line of ''' is still its text.
constexpr auto kDelphi = PascalDialect::kDelphi;
// Comments nest: in { a { b } c } d the depth goes 1, 2, 1, 0 and d is plain. Only the same sort
// counts, so the brace in (* { *) is text. In 1_000 the number is 1 and the rest is plain.
constexpr auto kObjFpc = PascalDialect::kObjFpc;
// Here try and finally are plain words, though end is reserved, and star comments nest.
constexpr auto kFpc = PascalDialect::kFpc;
// Neither try, class nor property is reserved, and a star comment ends at the first *), so the
// tail of (* a (* b *) c *) is plain.
constexpr auto kTp = PascalDialect::kTp;

// Many rows turn on position. After = a caret makes a string in const EndMark = ^Z and in if c =
// ^M, but a pointer type in type P = ^T. After of it makes a string in a case and a type in array
// of ^T; in p^ and f()^ it is plain. In the same way name and index are directive words after
// external, and plain as parameters or in statements. In (*)x the comment stays open, as its star
// cannot serve both ends.
const ScanCase kCases[] = {
    // Reserved words per dialect, the word alone.
    {"ReservedWordAlone", kDelphi, {"begin end;"}, {"<R:begin> <R:end>;"}},
    {"ReservedBeforeBracket",
     kDelphi,
     {"x: array[0..1] of string;"},
     {"x: <R:array>[<N:0>..<N:1>] <R:of> <R:string>;"}},
    {"ClassBeforeParen", kDelphi, {"T = class(TObject) end;"}, {"T = <R:class>(TObject) <R:end>;"}},
    {"NilBeforeParen", kDelphi, {"f(nil)"}, {"f(<R:nil>)"}},
    {"CaseIsFolded", kDelphi, {"BEGIN End"}, {"<R:BEGIN> <R:End>"}},
    {"TryReservedInDelphi", kDelphi, {"try finally end"}, {"<R:try> <R:finally> <R:end>"}},
    {"TryNotReservedInFpc", kFpc, {"try finally end"}, {"try finally <R:end>"}},
    {"TryNotReservedInTp", kTp, {"try class"}, {"try class"}},
    {"OperatorReservedInObjFpc", kObjFpc, {"operator"}, {"<R:operator>"}},
    {"OperatorNotReservedInDelphi", kDelphi, {"x := operator;"}, {"x := operator;"}},
    {"PropertyNotReservedInTp", kTp, {"property := 1"}, {"property := <N:1>"}},
    {"AmpersandMakesAnIdentifier", kDelphi, {"&begin := &type;"}, {"&begin := &type;"}},
    {"UnderscoreWordIsNoKeyword", kDelphi, {"_end end_"}, {"_end end_"}},
    {"ModeDirectiveSwitches",
     kDelphi,
     {"{$mode objfpc} try operator", "{$MODE TP} try"},
     {"<$:{$mode objfpc}> <R:try> <R:operator>", "<$:{$MODE TP}> try"}},
    {"Utf8LettersJoinIdentifiers", kDelphi, {"\xc3\xa9nd end\xc3\xa9 end"}, {"\xc3\xa9nd end\xc3\xa9 <R:end>"}},

    // Directive words only where they act.
    {"RoutineDirectives",
     kDelphi,
     {"procedure P; overload; virtual; abstract;"},
     {"<R:procedure> P; <D:overload>; <D:virtual>; <D:abstract>;"}},
    {"DirectiveNameIsNoDirective",
     kDelphi,
     {"procedure Read; function TFoo.Write: Integer; stdcall;"},
     {"<R:procedure> Read; <R:function> TFoo.Write: Integer; <D:stdcall>;"}},
    {"ExternalNameAndIndex",
     kDelphi,
     {"function F: Integer; cdecl; external 'lib' name 'f' index 3;"},
     {"<R:function> F: Integer; <D:cdecl>; <D:external> <S:'lib'> <D:name> <S:'f'> <D:index> <N:3>;"}},
    {"DirectivesOnTheNextLine",
     kDelphi,
     {"procedure P(A: Integer);", "  override;", "var Name: string;"},
     {"<R:procedure> P(A: Integer);", "  <D:override>;", "<R:var> Name: <R:string>;"}},
    {"ParameterNamedLikeDirective",
     kDelphi,
     {"procedure P(Index: Integer; Default: Byte); inline;"},
     {"<R:procedure> P(Index: Integer; Default: Byte); <D:inline>;"}},
    {"ResultTypeIsNoDirective",
     kDelphi,
     {"function F: Register; deprecated 'no';"},
     {"<R:function> F: Register; <D:deprecated> <S:'no'>;"}},
    {"ProceduralTypeCallingConvention",
     kDelphi,
     {"TP = procedure(X: Integer) of object; stdcall;"},
     {"TP = <R:procedure>(X: Integer) <R:of> <R:object>; <D:stdcall>;"}},
    {"CallsArePlain",
     kDelphi,
     {"begin Read(F); Write(F); Index := 1; Name := Default; end;"},
     {"<R:begin> Read(F); Write(F); Index := <N:1>; Name := Default; <R:end>;"}},
    {"PropertySpecifiers",
     kDelphi,
     {"property X: Integer read FX write SetX default 0 stored False nodefault;"},
     {"<R:property> X: Integer <D:read> FX <D:write> SetX <D:default> <N:0> <D:stored> False <D:nodefault>;"}},
    {"PropertyArgumentNamedLikeSpecifier",
     kDelphi,
     {"property Read: Integer read Write;"},
     {"<R:property> Read: Integer <D:read> Write;"}},
    {"ArrayPropertyDefault",
     kDelphi,
     {"property Items[Index: Integer]: T read Get; default;"},
     {"<R:property> Items[Index: Integer]: T <D:read> Get; <D:default>;"}},
    {"PropertyIndexAndImplements",
     kDelphi,
     {"property A: I index 2 read G implements I;"},
     {"<R:property> A: I <D:index> <N:2> <D:read> G <D:implements> I;"}},
    {"Visibility",
     kDelphi,
     {"TFoo = class(TBar)", "private", "  FX: Integer;", "strict protected", "  Default: Integer;", "public", "end;"},
     {"TFoo = <R:class>(TBar)", "<D:private>", "  FX: Integer;", "<D:strict> <D:protected>", "  Default: Integer;",
      "<D:public>", "<R:end>;"}},
    {"VisibilityAfterMethod",
     kDelphi,
     {"T = class", "  procedure A; virtual;", "published", "  property P;", "end;"},
     {"T = <R:class>", "  <R:procedure> A; <D:virtual>;", "<D:published>", "  <R:property> P;", "<R:end>;"}},
    {"FieldNamedPrivateIsPlain",
     kDelphi,
     {"T = record", "  Private: Boolean;", "end;"},
     {"T = <R:record>", "  Private: Boolean;", "<R:end>;"}},
    {"StrictOutsideAClassIsPlain",
     kDelphi,
     {"begin strict := private; end;"},
     {"<R:begin> strict := private; <R:end>;"}},
    {"VisibilityInRecord",
     kDelphi,
     {"T = record", "private", "  A: Integer;", "end;"},
     {"T = <R:record>", "<D:private>", "  A: Integer;", "<R:end>;"}},
    {"SealedAndAbstractAfterClass",
     kDelphi,
     {"T = class sealed(TX) end; U = class abstract end;"},
     {"T = <R:class> <D:sealed>(TX) <R:end>; U = <R:class> <D:abstract> <R:end>;"}},
    {"SealedAsIdentifier", kDelphi, {"sealed := abstract;"}, {"sealed := abstract;"}},
    {"ClassHelperFor",
     kDelphi,
     {"TH = class helper for TObject", "end;"},
     {"TH = <R:class> <D:helper> <R:for> TObject", "<R:end>;"}},
    {"RecordHelper",
     kDelphi,
     {"TH = record helper for Integer end;"},
     {"TH = <R:record> <D:helper> <R:for> Integer <R:end>;"}},
    {"TypeHelperInObjFpc",
     kObjFpc,
     {"TH = type helper for Integer end;"},
     {"TH = <R:type> <D:helper> <R:for> Integer <R:end>;"}},
    {"ForwardClassHasNoBody", kDelphi, {"T = class;", "private"}, {"T = <R:class>;", "private"}},
    {"ReferenceTo",
     kDelphi,
     {"TF = reference to function: Integer;"},
     {"TF = <D:reference> <R:to> <R:function>: Integer;"}},
    {"ReferenceAsIdentifier", kDelphi, {"reference := 1;"}, {"reference := <N:1>;"}},
    {"OnInExcept",
     kDelphi,
     {"try x; except on E: Exception do y; on EFoo do; end;"},
     {"<R:try> x; <R:except> <D:on> E: Exception <R:do> y; <D:on> EFoo <R:do>; <R:end>;"}},
    {"OnOutsideExcept", kDelphi, {"begin on := 1; end;"}, {"<R:begin> on := <N:1>; <R:end>;"}},
    {"Absolute",
     kDelphi,
     {"var X: Integer absolute Y; absolute: Integer;"},
     {"<R:var> X: Integer <D:absolute> Y; absolute: Integer;"}},
    {"ClassOperatorInDelphi",
     kDelphi,
     {"T = record class operator Add(A, B: T): T; inline; end;"},
     {"T = <R:record> <R:class> <D:operator> Add(A, B: T): T; <D:inline>; <R:end>;"}},
    {"HintOnAConstant", kDelphi, {"const C = 1 platform; D = 2;"}, {"<R:const> C = <N:1> <D:platform>; D = <N:2>;"}},

    // Comments.
    {"BraceComment", kDelphi, {"a { it's } b"}, {"a <C:{ it's }> b"}},
    {"StarComment", kDelphi, {"a (* x *) b"}, {"a <C:(* x *)> b"}},
    {"LineComment", kDelphi, {"a // b 'c", "d"}, {"a <C:// b 'c>", "d"}},
    {"StarParenOpensAndDoesNotClose", kDelphi, {"(*)x", "y*)z"}, {"<C:(*)x>", "<C:y*)>z"}},
    {"BracesDoNotNestInDelphi", kDelphi, {"{ a { b } c }"}, {"<C:{ a { b }> c }"}},
    {"BracesNestInObjFpc", kObjFpc, {"{ a { b } c } d"}, {"<C:{ a { b } c }> d"}},
    {"StarsNestInFpc", kFpc, {"(* a (* b *) c *) d"}, {"<C:(* a (* b *) c *)> d"}},
    {"StarsDoNotNestInTp", kTp, {"(* a (* b *) c *) d"}, {"<C:(* a (* b *)> c *) d"}},
    {"BraceInStarIsText", kObjFpc, {"(* { *) x"}, {"<C:(* { *)> x"}},
    {"CommentOverLines", kDelphi, {"{ a", "b", "c } end"}, {"<C:{ a>", "<C:b>", "<C:c }> <R:end>"}},
    {"NoReservedWordsInComments", kDelphi, {"{ begin } // end"}, {"<C:{ begin }> <C:// end>"}},

    // Compiler directives.
    {"BraceDirective", kDelphi, {"{$IFDEF X} begin {$ENDIF}"}, {"<$:{$IFDEF X}> <R:begin> <$:{$ENDIF}>"}},
    {"StarDirective", kDelphi, {"(*$H+*) x"}, {"<$:(*$H+*)> x"}},
    {"DirectiveOverLines", kDelphi, {"{$IFDEF", "X}"}, {"<$:{$IFDEF>", "<$:X}>"}},
    {"SlashDollarIsAComment", kDelphi, {"//$H+"}, {"<C://$H+>"}},
    {"SpaceDollarIsAComment", kDelphi, {"{ $H+}"}, {"<C:{ $H+}>"}},

    // Strings.
    {"StringWithDoubledQuote", kDelphi, {"s := 'it''s';"}, {"s := <S:'it''s'>;"}},
    {"ControlCharacters",
     kDelphi,
     {"s := #13#10 + #$0D + #%101 + #&12;"},
     {"s := <S:#13#10> + <S:#$0D> + <S:#%101> + <S:#&12>;"}},
    {"JoinedString", kDelphi, {"s := 'a'#13#10'b';"}, {"s := <S:'a'#13#10'b'>;"}},
    {"StringsApartAreApart", kDelphi, {"'a' 'b'"}, {"<S:'a'> <S:'b'>"}},
    {"BraceInStringIsText", kDelphi, {"s := '{ (* //';"}, {"s := <S:'{ (* //'>;"}},
    {"UnterminatedStringEndsWithTheLine", kDelphi, {"s := 'open", "begin"}, {"s := <S:'open>", "<R:begin>"}},
    {"EmptyString", kDelphi, {"''''"}, {"<S:''''>"}},
    {"CaretCharactersJoinAString", kDelphi, {"s := 'a'^M^J'b' + #13^J;"}, {"s := <S:'a'^M^J'b'> + <S:#13^J>;"}},
    {"CaretCharacterConstant", kDelphi, {"const EndMark = ^Z;"}, {"<R:const> EndMark = <S:^Z>;"}},
    {"CaretPointerTypes",
     kDelphi,
     {"type P = ^T; R = record N: ^R; end;", "var Q: ^Byte; A: array of ^T;"},
     {"<R:type> P = ^T; R = <R:record> N: ^R; <R:end>;", "<R:var> Q: ^Byte; A: <R:array> <R:of> ^T;"}},
    {"CaretInStatements",
     kDelphi,
     {"begin p^ := f()^; if c = ^M then case c of ^C: ; end; end;"},
     {"<R:begin> p^ := f()^; <R:if> c = <S:^M> <R:then> <R:case> c <R:of> <S:^C>: ; <R:end>; <R:end>;"}},
    {"HashWithoutDigitsIsPlain", kDelphi, {"# x"}, {"# x"}},
    {"MultiLineString",
     kDelphi,
     {"s := '''", "  begin 'x'", "  ''';"},
     {"s := <S:'''>", "<S:  begin 'x'>", "<S:  '''>;"}},
    {"MultiLineStringFiveQuotes", kDelphi, {"s := '''''", "'''", "'''''"}, {"s := <S:'''''>", "<S:'''>", "<S:'''''>"}},
    {"NoMultiLineStringInObjFpc", kObjFpc, {"s := '''", "begin"}, {"s := <S:'''>", "<R:begin>"}},
    {"TripleQuoteWithTextIsOneString", kDelphi, {"s := '''x';"}, {"s := <S:'''x'>;"}},

    // Numbers.
    {"Decimal", kDelphi, {"x := 42;"}, {"x := <N:42>;"}},
    {"Real", kDelphi, {"x := 3.14e-2 + 1E5 + 2.5;"}, {"x := <N:3.14e-2> + <N:1E5> + <N:2.5>;"}},
    {"Range", kDelphi, {"1..2"}, {"<N:1>..<N:2>"}},
    {"Hex", kDelphi, {"$FF + $0a"}, {"<N:$FF> + <N:$0a>"}},
    {"Binary", kFpc, {"%1010"}, {"<N:%1010>"}},
    {"Octal", kFpc, {"&17"}, {"<N:&17>"}},
    {"DigitSeparatorsInDelphi", kDelphi, {"1_000_000 $FF_FF"}, {"<N:1_000_000> <N:$FF_FF>"}},
    {"NoDigitSeparatorsInObjFpc", kObjFpc, {"1_000"}, {"<N:1>_000"}},
    {"PrefixWithoutDigitIsPlain", kDelphi, {"$ %x &"}, {"$ %x &"}},
    {"NumberThenDot", kDelphi, {"a[1].b"}, {"a[<N:1>].b"}},

    // asm bodies.
    {"AsmBody", kDelphi, {"asm mov eax, 1 end;"}, {"<R:asm><A: mov eax, 1 ><R:end>;"}},
    {"AsmOverLines",
     kDelphi,
     {"asm", "  mov eax, ebx // move", "  { block } nop", "end;"},
     {"<R:asm>", "<A:  mov eax, ebx ><C:// move>", "<A:  ><C:{ block }><A: nop>", "<R:end>;"}},
    {"AsmEndInAQuote", kDelphi, {"asm db 'end' end"}, {"<R:asm><A: db 'end' ><R:end>"}},
    {"AsmLabelEnd", kDelphi, {"asm jmp @end", "@end: END"}, {"<R:asm><A: jmp @end>", "<A:@end: ><R:END>"}},
};

// Each row is a test with a state of its own, so what a rule needs from earlier text must be in
// the row's lines. The word private is a directive word because T = class or T = record opened a
// body above it; after T = class; it is plain, and before a colon it is a field name.
class PascalScan : public testing::TestWithParam<ScanCase> {};

TEST_P(PascalScan, Kinds) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(Scan(c.lines, c.dialect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, PascalScan, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PascalScanRoutineNames, DirectiveWordsAsNamesStayPlain) {
    // A routine may be named like a directive (`procedure Register;` is in most Delphi component
    // units): right after the routine word it is the name, whatever directive it spells elsewhere.
    for (const char* name : {"Register", "Message", "Index", "Local", "Forward", "Export"}) {
        SCOPED_TRACE(name);
        const std::string n = name;
        // The two lines share a state, so this also shows that a head ending at its semicolon
        // leaves the next routine word free to open another.
        EXPECT_EQ(Scan({"procedure " + n + ";", "function " + n + ": Integer;"}, kDelphi),
                  (std::vector<std::string>{"<R:procedure> " + n + ";", "<R:function> " + n + ": Integer;"}));
        // The class prefix and the parameter list do not hide the name, and virtual after the
        // semicolon is still a directive word: the place counts, not the spelling.
        EXPECT_EQ(Scan({"class procedure " + n + "(A: Integer); virtual;"}, kObjFpc),
                  std::vector<std::string>{"<R:class> <R:procedure> " + n + "(A: Integer); <D:virtual>;"});
    }
}

// Drops the kinds and keeps the text, so out equals the line when the scanner neither loses,
// repeats nor reorders bytes.
struct Joiner final : RunSink {
    void Write(std::span<const Run> runs) override {
        for (const Run& r : runs) {
            EXPECT_FALSE(r.text.empty());
            out += r.text;
        }
    }
    std::string out;
};

TEST(PascalScanAnyInput, EveryByteOnceNoRunEmpty) {
    // Bytes that open and close things, in many orders: the runs are the line, and no run is empty.
    const std::string alphabet = "{}(*)/'#$%&_;:=.[]<>aend01 \t\x80\xc3\xa9";
    std::uint32_t seed = 17;
    for (int round = 0; round < 2000; ++round) {
        // The cast relies on the values 0 to 3 being dialects; round 5 uses value 1. The state is
        // made outside the line loop, so a line starts in the state the one before it left, such
        // as inside an open comment.
        PascalState state = StartState(static_cast<PascalDialect>(round % 4));
        for (int l = 0; l < 4; ++l) {
            std::string line;
            const int len = static_cast<int>(seed % 40);
            for (int k = 0; k < len; ++k) {
                // Unsigned arithmetic wraps by definition, so the sequence is the same on each run
                // and a failure can be repeated.
                seed = seed * 1664525u + 1013904223u;
                // The upper half is used because the low bits of such a generator repeat after
                // short periods; the remainder keeps the index inside the alphabet.
                line += alphabet[(seed >> 16) % alphabet.size()];
            }
            Joiner joiner;
            ScanLine(line, state, joiner);
            ASSERT_EQ(joiner.out, line);
        }
    }
}

}  // namespace
}  // namespace vornikel::pascal
