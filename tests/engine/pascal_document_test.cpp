// Whole documents read as Free Pascal reads the source: the text survives the markup in both formats,
// each run comes out in its kind's style, and the classic documents know nothing of the further styles.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "markup.h"
#include "parser_engine.h"
#include "pascal_scanner.h"
#include "rtf_reader.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

using test::HtmlBodyText;

// Converts sources with Pascal highlighting and checks the documents against what the source
// itself says. For HTML, the body text with its tags taken out must equal the source's lines, over
// random and golden inputs. For RTF, the scanner is run directly on the same lines to give an
// expected style per byte, which is compared with the styles the RTF reader finds. The remaining
// tests look for exact pieces of markup, where line numbers, style rules, colour tables and UTF-8
// text meet the highlighting.
DocumentOptions PascalOptions(bool rtf, PascalDialect dialect, bool lineNumbers = false) {
    return {.format = test::FormatOf(rtf),
            .lineNumbers = lineNumbers,
            .highlighting = Highlighting::kPascal,
            .dialect = dialect};
}

// Walks the test data at run time, so a new source file joins the tests without being listed. The
// order is whatever the directory iterator gives, which the standard leaves open.
std::vector<std::string> GoldenSources() {
    std::vector<std::string> sources;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(VORNIKEL_TEST_DATA) + "/pascal")) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && ext != ".htm" && ext != ".rtf") sources.push_back(test::ReadFile(e.path()));
    }
    // An empty list would let the loops over it pass without checking anything. EXPECT is used
    // because gtest's ASSERT macros return without a value and do not compile in a function that
    // returns a vector.
    EXPECT_FALSE(sources.empty());
    return sources;
}

// Sources built from the pieces that open, close and join the scanner's tokens, plus the goldens.
std::vector<std::string> InvariantInputs() {
    static const char* const kPieces[] = {
        "begin",     "end",          "asm",    "end;",     " ",       "\t",         "{",
        "}",         "{$",           "(*",     "*)",       "(*$",     "(",          ")",
        "*",         "//",           "/",      "'",        "'''",     "''",         "#",
        "#13",       "#$",           "$",      "%",        "&",       "&begin",     "1",
        "1.",        ".5",           "e",      "_",        "x",       "<",          ">",
        "&amp;",     "\\",           ";",      ":",        "=",       ".",          "[",
        "]",         "\r\n",         "\n",     "\r",       "\xe9",    "\xc3\xa9",   "\x80",
        "procedure", "property",     "read",   "class",    "private", "strict",     "on",
        "except",    "try",          "record", "external", "name",    "{$mode tp}", "{$mode objfpc}",
        "\x1a",      "\xef\xbb\xbf", "\0"};
    std::vector<std::string> inputs;
    // The seed is fixed, so a failure comes back on the next run; another standard library may
    // still draw other pieces, as the distribution's algorithm is not laid down.
    std::mt19937 rng(4321);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1), len(0, 80);
    for (int n = 0; n < 2000; ++n) {
        std::string s;
        for (std::size_t k = len(rng); k > 0; --k) {
            const char* p = kPieces[piece(rng)];
            // The piece "\0" looks like an empty C string, so it becomes one NUL byte here;
            // std::string(p) would stop at once and add nothing.
            s += (*p == '\0') ? std::string(1, '\0') : std::string(p);
        }
        inputs.push_back(std::move(s));
    }
    for (std::string& s : GoldenSources()) inputs.push_back(std::move(s));
    return inputs;
}

TEST(PascalDocument, HtmlTextIsTheSourceAndTagsBalance) {
    const std::vector<std::string> inputs = InvariantInputs();
    for (const PascalDialectName& d : kPascalDialects) {
        for (const std::string& source : inputs) {
            const std::string doc = test::ConvertedText(source, PascalOptions(false, d.dialect));
            std::string text;
            ASSERT_NO_THROW(text = HtmlBodyText(doc, false, true))
                << d.name << ", source: " << testing::PrintToString(source);
            ASSERT_EQ(text, test::SourceLines(source)) << d.name << ", source: " << testing::PrintToString(source);
        }
    }
}

// A comment, a triple-quoted string and an asm body each run over a line end here; the dialect is
// Delphi because the triple-quoted form spans lines there. The source has bare LF ends and none
// after the last line, yet the document shows CR LF after all eight.
TEST(PascalDocument, LineNumbersStandOutsideEveryRun) {
    const std::string source = "{ a\nb }\n'''\nx\n'''\nasm\nnop\nend";
    const std::string doc = test::ConvertedText(source, PascalOptions(false, PascalDialect::kDelphi, true));
    EXPECT_EQ(HtmlBodyText(doc, true, true), "1 { a\r\n2 b }\r\n3 '''\r\n4 x\r\n5 '''\r\n6 asm\r\n7 nop\r\n8 end\r\n");
    EXPECT_NE(doc.find("<span class=\"lineno\">2 </span><span class=\"comment\">b }</span>"), std::string::npos);
}

// The style the RTF reader must see for each kind.
rtf::CharStyle StyleOf(pascal::RunKind kind) {
    rtf::CharStyle s;
    s.font = "Courier New";
    s.halfPoints = 18;
    switch (kind) {
        case pascal::RunKind::kPlain: break;
        case pascal::RunKind::kReserved:
        // Both kinds are bold and nothing else, so the RTF comparison cannot tell a directive word
        // from a reserved word; the scanner's own tests do.
        case pascal::RunKind::kDirectiveWord: s.bold = true; break;
        case pascal::RunKind::kComment:
            s.italic = true;
            s.color = 0x0000ff;
            break;
        case pascal::RunKind::kDirective: s.color = 0x008000; break;
        case pascal::RunKind::kString: s.color = 0xa31515; break;
        case pascal::RunKind::kNumber: s.color = 0x800080; break;
        case pascal::RunKind::kAsm: s.color = 0x804000; break;
    }
    return s;
}

// Each source byte with the style of the run it is in, as the scanner says; line ends as RTF's, plain.
struct StyledText {
    std::string text;
    std::vector<rtf::CharStyle> styles;
};

// Repeats the run's style once per byte, so a 3-byte run adds three styles and styles[i] stays the
// style of text[i]. It holds a reference, so the StyledText must outlive it.
class StyleCollector final : public pascal::RunSink {
public:
    explicit StyleCollector(StyledText& out) : out_(out) {}
    void Write(std::span<const pascal::Run> runs) override {
        for (const pascal::Run& r : runs) {
            out_.text += r.text;
            out_.styles.insert(out_.styles.end(), r.text.size(), StyleOf(r.kind));
        }
    }

private:
    StyledText& out_;
};

// One state goes through the lines in order, so a comment or asm body left open styles the next
// line too. The line end is added by hand, two styles for its two bytes, since the scanner's runs
// do not contain it.
StyledText ExpectedStyles(std::string_view source, PascalDialect dialect) {
    StyledText expected;
    StyleCollector collector(expected);
    pascal::PascalState state = pascal::StartState(dialect);
    SourceReader reader = SourceReader::FromMemory(source);
    std::string_view line;
    while (reader.NextLine(line)) {
        pascal::ScanLine(line, state, collector);
        expected.text += " \n";  // the RTF line end " \\par" writes a space
        expected.styles.insert(expected.styles.end(), 2, StyleOf(pascal::RunKind::kPlain));
    }
    return expected;
}

// Flattening to bytes drops the run boundaries, so a run the document writes in two pieces of the
// same style still compares equal.
StyledText ReadBack(std::string_view rtfDocument) {
    StyledText read;
    for (const rtf::Run& r : rtf::Read(rtfDocument).runs) {
        read.text += r.text;
        read.styles.insert(read.styles.end(), r.text.size(), r.style);
    }
    return read;
}

TEST(PascalDocument, RtfReadsBackWithEachKindsStyle) {
    // The golden sources are ASCII, so the reader's text is byte for byte the source's.
    for (const PascalDialectName& d : kPascalDialects) {
        for (const std::string& source : GoldenSources()) {
            const StyledText expected = ExpectedStyles(source, d.dialect);
            const StyledText read = ReadBack(test::ConvertedText(source, PascalOptions(true, d.dialect)));
            // The document ends with one more paragraph mark than the source has lines.
            ASSERT_EQ(read.text, expected.text + "\n") << d.name;
            for (std::size_t i = 0; i < expected.text.size(); ++i) {
                if (expected.text[i] == '\n' || expected.text[i] == ' ') continue;  // spaces: style unseen
                // The message shows up to 40 bytes, starting 20 before the failure: i = 50 starts
                // at 30, while i = 5 starts at 0, as i - 20 would wrap round in an unsigned type.
                ASSERT_EQ(read.styles[i], expected.styles[i])
                    << d.name << ": byte " << i << " '" << expected.text[i] << "' in "
                    << testing::PrintToString(expected.text.substr(i > 20 ? i - 20 : 0, 40));
            }
        }
    }
}

// The source has no asm, yet the span.asm rule is expected: the style block lists the further
// rules whether or not the document uses them.
TEST(PascalDocument, FurtherStylesOnlyInThisMode) {
    const std::string source = "x := 'a' + 1; {$H+}";
    for (const bool numbered : {false, true}) {
        const std::string classicHtml =
            test::ConvertedText(source, {.format = OutputFormat::kHtml, .lineNumbers = numbered});
        const std::string pascalHtml =
            test::ConvertedText(source, PascalOptions(false, PascalDialect::kDelphi, numbered));
        for (const char* rule : {"span.directive{", "span.string{", "span.number{", "span.asm{"}) {
            EXPECT_EQ(classicHtml.find(rule), std::string::npos) << rule;
            EXPECT_NE(pascalHtml.find(rule), std::string::npos) << rule;
        }
        const std::string classicRtf =
            test::ConvertedText(source, {.format = OutputFormat::kRtf, .lineNumbers = numbered});
        const std::string pascalRtf =
            test::ConvertedText(source, PascalOptions(true, PascalDialect::kDelphi, numbered));
        EXPECT_EQ(classicRtf.find("\\red163"), std::string::npos);
        // Order matters, as runs name a colour by its place: after the grey come directive,
        // string, number and asm, and the closing brace shows that nothing follows.
        EXPECT_NE(pascalRtf.find("\\red128\\green128\\blue128;\\red0\\green128\\blue0;\\red163\\green21\\blue21;"
                                 "\\red128\\green0\\blue128;\\red128\\green64\\blue0;}"),
                  std::string::npos);
        // The frame is the classic one: the same font, size, head and end.
        EXPECT_TRUE(pascalRtf.ends_with(classicRtf.substr(classicRtf.rfind("\\par }"))));
    }
}

TEST(PascalDocument, Utf8SourceAsInTheClassicMode) {
    const std::string source = "s := 'caf\xc3\xa9'; { \xe2\x82\xac } caf\xc3\xa9 := 1;";
    const std::string html = test::ConvertedText(source, PascalOptions(false, PascalDialect::kDelphi));
    EXPECT_NE(html.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"string\">'caf\xc3\xa9'</span>"), std::string::npos);
    const std::string rtf = test::ConvertedText(source, PascalOptions(true, PascalDialect::kDelphi));
    EXPECT_NE(rtf.find("\\plain\\f0\\fs18\\cf4 'caf\\u233?'\\plain"), std::string::npos);
    EXPECT_NE(rtf.find("{ \\u8364? \\}"), std::string::npos);
    EXPECT_NE(rtf.find(" caf\\u233? := "), std::string::npos);
}

}  // namespace
}  // namespace vornikel
