/*
 * These tests pin down how the engine recognises a reserved word, from trimming a token, through a
 * lookup that ignores case, to the bold markup in the finished line. The expected words are
 * compared whole with the engine's table, then each is run through both output formats. The
 * trimming and lookup cases cover the edges: punctuation, blanks, tabs, empty input and near
 * misses. Every test builds its own engine, so none depends on another's filled table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_engine.h"
#include "reserved_words.h"

namespace vornikel {
namespace {

// The reserved words, written out here apart from the engine's table, so that a misspelt, missing or
// extra entry shows.
// A table laid out for reading.
// clang-format off
const std::vector<std::string> kReservedWords = {
    "and", "array", "as", "asm", "assembler", "automated", "begin", "case", "cdecl", "class", "const",
    "constructor", "default", "destructor", "dispinterface", "div", "do", "downto", "dynamic", "else", "end",
    "except", "export", "exports", "far", "file", "finalization", "finally", "for", "forward", "function",
    "goto", "if", "implementation", "in", "inherited", "initialization", "inline", "interface", "is", "label",
    "library", "message", "mod", "near", "nil", "not", "object", "of", "or", "out", "override", "packed",
    "private", "procedure", "program", "property", "protected", "public", "published", "raise", "record",
    "repeat", "resourcestring", "set", "shl", "shr", "stdcall", "string", "stringresource", "then",
    "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "virtual", "while", "with", "xor"};
// clang-format on

TEST(ReservedWords, TableHoldsTheWordsInOrder) {
    TParserEngine e;
    EXPECT_FALSE(e.IsGereserveerd("begin")) << "nothing is reserved before the table is filled";
    e.MaakPascalLijst();
    // Guards the list above rather than the engine: a word dropped from both lists would still
    // leave them equal, but not 83 long.
    ASSERT_EQ(kReservedWords.size(), 83u);
    EXPECT_EQ(e.PascalLijst, kReservedWords);
}

// Each word, in lower and upper case, comes out bold in both formats, with the text around it plain.
TEST(ReservedWords, EveryWordComesOutBold) {
    for (const OutputFormat format : {OutputFormat::kHtml, OutputFormat::kRtf}) {
        // Given a format, the engine finds the words without a call to MaakPascalLijst, unlike the
        // default-constructed one above.
        TParserEngine e({.format = format});
        std::string on, off;
        e.BoldOn(on);
        e.BoldOff(off);
        for (const std::string& word : kReservedWords) {
            std::string upper = word;
            // Holds only for a to z, which is all the list contains: 'b' is 98 - 97 + 65 = 66,
            // 'B'.
            for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
            for (const std::string& w : {word, upper}) {
                // The semicolon is bold too: "begin;" is one token up to the space, and trimming
                // serves only the lookup.
                EXPECT_EQ(e.ParseString("x " + w + "; y"), "x " + on + w + ";" + off + " y") << w;
            }
        }
    }
}

TEST(ReservedWords, TrimWord) {
    // Spaces go from both ends, and semicolons and dots from the tail, repeatedly ("x;;" gives
    // "x"). A dot inside a word stays, as do a tab and a bracket.
    const std::pair<const char*, const char*> cases[] = {
        {"END;", "END"}, {"end.", "end"}, {"  begin", "begin"},   {";", ""},      {".", ""}, {" ", ""},
        {"x;;", "x"},    {"a.b", "a.b"},  {"begin\t", "begin\t"}, {"if(", "if("}, {"", ""},  {"  ", ""},
        {" x ", "x"},    {"..", ""},
    };
    for (const auto& [in, out] : cases) {
        std::string w = in;
        TrimWord(w);
        EXPECT_EQ(w, out) << "input '" << in << "'";
        EXPECT_EQ(TrimmedWord(in), out) << "input '" << in << "'";
    }
}

TEST(ReservedWords, IsGereserveerd) {
    TParserEngine e({.format = OutputFormat::kHtml});
    // A tab or bracket left on by trimming makes the lookup fail, and so does a byte above 127 in
    // place of a letter. A match must be whole: neither "begi" nor "beginx" counts.
    const std::pair<const char*, bool> cases[] = {
        {"END;", true},
        {"end.", true},
        {"  begin", true},
        {"Begin", true},
        {"BEGIN", true},
        {"bEgIn", true},
        {"begin\t", false},
        {"if(", false},
        {";", false},
        {" ", false},
        {"", false},
        {"abstract", false},
        {"overload", false},
        {"read", false},
        {"b\xc9gin", false},
        {"initialization", true},
        {"stringresource", true},
        {"beginx", false},
        {"begi", false},
        {"dispinterface", true},
        {"resourcestring;", true},
    };
    for (const auto& [word, reserved] : cases) EXPECT_EQ(e.IsGereserveerd(word), reserved) << "'" << word << "'";
    std::string caller = "end;";
    e.IsGereserveerd(caller);
    EXPECT_EQ(caller, "end;") << "the caller's word is not changed";
}

}  // namespace
}  // namespace vornikel
