// Whole documents: exact small ones, golden files, the text that survives the markup, and encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "parser_engine.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

using test::HtmlBodyText;
using test::ReadFile;

// The start of every RTF document, as the engine writes it; its bytes are held by the golden documents
// and what a reader makes of it by the RTF round trip.
std::string RtfStart() {
    std::string s;
    TParserEngine({.format = OutputFormat::kRtf}).TextStart(s);
    return s;
}

// The rules of a style block as a browser reads them: selector -> property -> value, white space
// around names and values dropped.
std::map<std::string, std::map<std::string, std::string>> StyleRules(std::string_view css) {
    const auto trim = [](std::string_view v) {
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
        return std::string(v);
    };
    std::map<std::string, std::map<std::string, std::string>> rules;
    for (std::size_t open; (open = css.find('{')) != std::string_view::npos;) {
        const std::size_t close = css.find('}', open);
        if (close == std::string_view::npos) throw std::runtime_error("a rule is not closed");
        auto& rule = rules[trim(css.substr(0, open))];
        std::string_view body = css.substr(open + 1, close - open - 1);
        while (!body.empty()) {
            const std::string_view declaration = body.substr(0, body.find(';'));
            body.remove_prefix(std::min(body.size(), declaration.size() + 1));
            const std::size_t colon = declaration.find(':');
            if (colon != std::string_view::npos)
                rule[trim(declaration.substr(0, colon))] = trim(declaration.substr(colon + 1));
        }
        css.remove_prefix(close + 1);
    }
    return rules;
}

// What a browser takes from the head: a strict HTML 4.01 document, the character set, how comments and
// code look, and a code block that holds the source's text. The golden documents hold the bytes.
TEST(Document, HtmlHeadDeclaresTypeCharsetAndStyles) {
    for (const auto& [source, charset] : {std::pair{"x", "ISO-8859-1"}, std::pair{"\xc3\xa9", "UTF-8"}}) {
        const std::string html = test::ConvertedText(source, false);
        SCOPED_TRACE(html);
        EXPECT_TRUE(html.starts_with("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\""));
        EXPECT_NE(html.find("\"http://www.w3.org/TR/html4/strict.dtd\""), std::string::npos);

        // The character set as a browser takes it from the meta element's content.
        constexpr std::string_view kMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
        const std::size_t meta = html.find(kMeta);
        ASSERT_NE(meta, std::string::npos);
        const std::size_t from = meta + kMeta.size();
        EXPECT_EQ(html.substr(from, html.find('"', from) - from), charset);

        const std::size_t styleAt = html.find("<style type=\"text/css\">");
        const std::size_t styleEnd = html.find("</style>");
        ASSERT_LT(styleAt, styleEnd);
        auto rules = StyleRules(std::string_view(html).substr(styleAt + 23, styleEnd - styleAt - 23));
        EXPECT_EQ(rules["span.comment"]["color"], "blue");
        EXPECT_EQ(rules["span.comment"]["font-style"], "italic");
        EXPECT_EQ(rules["code"]["font-family"], "monospace");
        EXPECT_EQ(rules["code"]["white-space"], "pre");

        EXPECT_EQ(test::HtmlBodyText(html), test::SourceLines(source));
        EXPECT_TRUE(html.ends_with("</html>\r\n"));
        std::size_t pairs = 0;
        for (std::size_t at = html.find("\r\n"); at != std::string::npos; at = html.find("\r\n", at + 2)) ++pairs;
        EXPECT_EQ(2 * pairs, static_cast<std::size_t>(std::count(html.begin(), html.end(), '\r') +
                                                      std::count(html.begin(), html.end(), '\n')))
            << "a CR or LF outside a CR LF pair";
    }
}

TEST(Document, ExactSmallDocuments) {
    TParserEngine e({.format = OutputFormat::kHtml});
    std::string htmlStart, htmlStop;
    e.TextStart(htmlStart);
    e.TextStop(htmlStop);
    const std::string rtfStart = RtfStart();
    const std::string B = "\\plain\\f0\\fs18\\cf0\\b ", P = "\\plain\\f0\\fs18\\cf0 ";
    struct Case {
        const char* name;
        std::string source;
        bool rtf;
        std::string expected;
    };
    const Case cases[] = {
        {"TwoLinesRtf", "unit A;\r\nend.", true,
         rtfStart + " " + B + "unit " + P + "A; \\par\r\n" + B + "end." + P + " \\par\r\n\\par }\r\n"},
        {"FirstLineDigitAndSpaceSurvive", "1\r\n", true, rtfStart + " 1 \\par\r\n\\par }\r\n"},
        {"NoLinesRtf", "\x1a", true, rtfStart + " \\par }\r\n"},
        {"NoLinesHtml", "\x1a", false, htmlStart + htmlStop + "\r\n"},
        {"EmptyLinesHtml", "a\r\n\r\nb", false, htmlStart + "a\r\n\r\nb\r\n" + htmlStop + "\r\n"},
        {"OpenCommentClosedAtEnd", "{ a", false,
         htmlStart + "<span class=\"comment\">{ a\r\n</span>" + htmlStop + "\r\n"},
    };
    for (const Case& c : cases) {
        e.RtfOutput = c.rtf;
        EXPECT_EQ(e.ConvertText(c.source), c.expected) << c.name;
    }
}

TEST(Document, EachDocumentStartsOutsideComments) {
    TParserEngine e({.format = OutputFormat::kHtml});
    e.ConvertText("{ never closed");
    const std::string second = e.ConvertText("begin");
    EXPECT_NE(second.find("<b>begin</b>"), std::string::npos);
    EXPECT_EQ(second.find("</span>"), std::string::npos);
}

// Golden documents: every source in samples/ and in this folder's data/ (all but the stored documents)
// is converted to both formats and compared with the documents stored in data/ under its name, so adding
// a source adds a case. When a change to the documents is meant, rewrite them with this command (from
// the source tree) and review the rewritten files in git:
constexpr const char* kUpdateCommand = "VORNIKEL_UPDATE_GOLDEN=1 build/engine_tests --gtest_filter='*Files/Golden.*'";

//
// The sources in data/pascal/DIALECT/ are read as Free Pascal reads them, starting in that dialect, and
// their documents are stored beside them.
std::vector<std::string> SourcesIn(const std::filesystem::path& dir) {
    std::vector<std::string> inputs;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && ext != ".htm" && ext != ".rtf" && ext != ".ans" && ext != ".tex" && ext != ".pdf")
            inputs.push_back(e.path().string());
    }
    return inputs;
}

std::vector<std::string> GoldenInputs() {
    std::vector<std::string> inputs;
    for (const char* dir : {VORNIKEL_SOURCE_DIR "/samples", VORNIKEL_TEST_DATA}) {
        for (std::string& f : SourcesIn(dir)) inputs.push_back(std::move(f));
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The sources in data/GROUP/FOLDER/ for each of `folders`, sorted.
std::vector<std::string> GroupInputs(const char* group, std::initializer_list<const char*> folders) {
    std::vector<std::string> inputs;
    for (const char* folder : folders) {
        for (std::string& f : SourcesIn(std::filesystem::path(VORNIKEL_TEST_DATA) / group / folder)) {
            inputs.push_back(std::move(f));
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::vector<std::string> PascalGoldenInputs() {
    std::vector<std::string> inputs;
    for (const PascalDialectName& d : kPascalDialects) {
        for (std::string& f : SourcesIn(std::filesystem::path(VORNIKEL_TEST_DATA) / "pascal" / d.name)) {
            inputs.push_back(std::move(f));
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The sources in data/look/STYLE/ are converted in that built-in style (data/look/theme/ in the theme
// data/look/small.theme, with another font and size); a ".pp" source there as Free Pascal reads it.
std::vector<std::string> LookGoldenInputs() { return GroupInputs("look", {"zwartwit", "donker", "theme"}); }

// The sources in data/web/CASE/ are converted for web pages and mail, in HTML only: a fragment in the
// classic look (fragment), a fragment with inline styles in the dark look with line numbers
// (fragment_inline), a whole document with inline styles as Free Pascal reads it (inline_pascal).
std::vector<std::string> WebGoldenInputs() {
    return GroupInputs("web", {"fragment", "fragment_inline", "inline_pascal"});
}

// The sources in data/terminal/CASE/ are written for the terminal only: in the classic look and 16
// colours as the classic highlighter reads them (classic16), with line numbers in 256 colours as Free
// Pascal reads them (pascal256), in the theme data/look/small.theme in 24-bit colour (theme_truecolor).
std::vector<std::string> TerminalGoldenInputs() {
    return GroupInputs("terminal", {"classic16", "pascal256", "theme_truecolor"});
}

// The sources in data/latex/CASE/ are written in LaTeX only (latex_document_test.cpp compiles them): a
// whole document in the classic look (document), one as Free Pascal reads it in a theme with characters
// beyond pdflatex's (unicode), and a listing alone with line numbers, kept whole, in zwartwit
// (fragment).
std::vector<std::string> LatexGoldenInputs() { return GroupInputs("latex", {"document", "unicode", "fragment"}); }

// The options a golden source is converted with, but the format, and where its documents are stored.
struct GoldenCase {
    DocumentOptions options;
    std::filesystem::path stored;  // the document's name without the format's suffix
    std::vector<OutputFormat> formats = {OutputFormat::kHtml, OutputFormat::kRtf};
};

GoldenCase GoldenCaseOf(const std::filesystem::path& source) {
    const std::filesystem::path folder = source.parent_path();
    if (folder.parent_path().filename() == "pascal") {
        for (const PascalDialectName& d : kPascalDialects) {
            if (folder.filename() == d.name) {
                return {{.highlighting = Highlighting::kPascal, .dialect = d.dialect}, source};
            }
        }
    }
    if (folder.parent_path().filename() == "look") {
        DocumentOptions options;
        if (source.extension() == ".pp") options.highlighting = Highlighting::kPascal;
        if (folder.filename() == "theme") {
            options.look = {
                .font = "DejaVu Sans Mono", .halfPoints = 21, .style = VORNIKEL_TEST_DATA "/look/small.theme"};
            options.lineNumbers = true;
        } else {
            options.look.style = folder.filename().string();
        }
        return {options, source};
    }
    if (folder.parent_path().filename() == "web") {
        DocumentOptions options;
        if (folder.filename() == "fragment") {
            options.fragment = true;
        } else if (folder.filename() == "fragment_inline") {
            options = {.lineNumbers = true, .look = {.style = "donker"}, .fragment = true, .inlineCss = true};
        } else {
            options = {.highlighting = Highlighting::kPascal, .inlineCss = true};
        }
        return {options, source, {OutputFormat::kHtml}};
    }
    if (folder.parent_path().filename() == "terminal") {
        DocumentOptions options;
        if (folder.filename() == "classic16") {
            options.ansiColours = AnsiColours::k16;
        } else if (folder.filename() == "pascal256") {
            options = {.lineNumbers = true, .highlighting = Highlighting::kPascal, .dialect = PascalDialect::kObjFpc};
        } else {
            options.look.style = VORNIKEL_TEST_DATA "/look/small.theme";
            options.ansiColours = AnsiColours::kTrueColour;
        }
        return {options, source, {OutputFormat::kAnsi}};
    }
    if (folder.parent_path().filename() == "latex") {
        DocumentOptions options;
        if (folder.filename() == "unicode") {
            options.highlighting = Highlighting::kPascal;
            options.look.style = VORNIKEL_TEST_DATA "/look/small.theme";
        } else if (folder.filename() == "fragment") {
            options.highlighting = Highlighting::kPascal;
            options.lineNumbers = true;
            options.look.style = "zwartwit";
            options.fragment = true;
            options.wrap = false;
        }
        return {options, source, {OutputFormat::kLatex}};
    }
    return {{}, std::filesystem::path(VORNIKEL_TEST_DATA) / source.filename()};
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesStoredDocument) {
    const std::string source = ReadFile(GetParam());
    GoldenCase c = GoldenCaseOf(GetParam());
    for (const OutputFormat format : c.formats) {
        const std::string expectedPath = TParserEngine::OutputNameFor(c.stored.string(), format);
        c.options.format = format;
        const std::string actual = test::ConvertedText(source, c.options);
        if (std::getenv("VORNIKEL_UPDATE_GOLDEN")) test::WriteFile(expectedPath, actual);
        if (!std::filesystem::exists(expectedPath)) {
            ADD_FAILURE() << "no stored document " << expectedPath << "; write it with\n  " << kUpdateCommand;
            continue;
        }
        // Not EXPECT_EQ: the diff says where they differ, the whole documents would not.
        EXPECT_TRUE(ReadFile(expectedPath) == actual) << expectedPath << " differs from the document made now:\n"
                                                      << test::UnifiedDiff(expectedPath, actual)
                                                      << "If the change is meant, rewrite the stored documents with\n  "
                                                      << kUpdateCommand << "\nand review them in git.";
    }
}

// The source's path below the test data (a sample's below the project) in the letters, digits and
// underscores a test name allows: data/pascal/fpc/units.pp is pascal_fpc_units_pp.
std::string GoldenName(const testing::TestParamInfo<std::string>& p) {
    const std::filesystem::path source(p.param);
    std::string name = source.lexically_relative(VORNIKEL_TEST_DATA).string();
    if (name.starts_with("..")) name = source.lexically_relative(VORNIKEL_SOURCE_DIR).string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, testing::ValuesIn(GoldenInputs()), GoldenName);
INSTANTIATE_TEST_SUITE_P(PascalFiles, Golden, testing::ValuesIn(PascalGoldenInputs()), GoldenName);
INSTANTIATE_TEST_SUITE_P(LookFiles, Golden, testing::ValuesIn(LookGoldenInputs()), GoldenName);
INSTANTIATE_TEST_SUITE_P(WebFiles, Golden, testing::ValuesIn(WebGoldenInputs()), GoldenName);
INSTANTIATE_TEST_SUITE_P(TerminalFiles, Golden, testing::ValuesIn(TerminalGoldenInputs()), GoldenName);
INSTANTIATE_TEST_SUITE_P(LatexFiles, Golden, testing::ValuesIn(LatexGoldenInputs()), GoldenName);

// Generated sources built from the pieces that matter to the highlighter, plus the samples.
std::vector<std::string> InvariantInputs() {
    static const char* const kPieces[] = {"begin",    "end",
                                          "end;",     "end.",
                                          " ",        "  ",
                                          "\t",       "{",
                                          "}",        "(*",
                                          "*)",       "(",
                                          ")",        "*",
                                          "//",       "/",
                                          "'",        "x",
                                          "If",       "<",
                                          ">",        "&",
                                          "&amp;",    "\\",
                                          ";",        ".",
                                          "[",        "]",
                                          "\r\n",     "\n",
                                          "\r",       "\xe9",
                                          "\xc3\xa9", "\x80",
                                          "0",        "procedure",
                                          "\x1a",     "\xef\xbb\xbf",
                                          "\0"};
    std::vector<std::string> inputs;
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1), len(0, 80);
    for (int n = 0; n < 3000; ++n) {
        std::string s;
        for (std::size_t k = len(rng); k > 0; --k) {
            const char* p = kPieces[piece(rng)];
            s += (*p == '\0') ? std::string(1, '\0') : std::string(p);
        }
        inputs.push_back(std::move(s));
    }
    for (const std::string& f : GoldenInputs()) inputs.push_back(ReadFile(f));
    return inputs;
}

TEST(Document, HtmlTextIsTheSourceAndTagsBalance) {
    for (const std::string& source : InvariantInputs()) {
        const std::string doc = test::ConvertedText(source, false);
        std::string text;
        // The text is only read when every bold and comment tag is closed, in order, and none nests.
        ASSERT_NO_THROW(text = HtmlBodyText(doc)) << "source: " << testing::PrintToString(source);
        ASSERT_EQ(text, test::SourceLines(source)) << "source: " << testing::PrintToString(source);
    }
}

struct EncodingCase {
    const char* name;
    std::string source;
    bool utf8;
    std::string rtfLine;  // the first line's text as RTF writes it
};

TEST(Document, EncodingDecidesCharsetAndEscapes) {
    const EncodingCase cases[] = {
        {"Ascii", "x := 1;", false, "x := 1;"},
        {"Cp1252", "caf\xe9 \x80", false, "caf\xe9 \x80"},
        {"Utf8", "caf\xc3\xa9 \xe2\x82\xac", true, "caf\\u233? \\u8364?"},
        {"FourByteAsSurrogates", "\xf0\x9f\x98\x80", true, "\\u-10179?\\u-8704?"},
        {"BomNotWritten", "\xef\xbb\xbfx", true, "x"},
        {"BomWithInvalidByteKeepsIt", "\xef\xbb\xbf\xe9", true, "\\'e9"},
        {"InvalidSequenceMeans8Bit", "\xc3\xa9 \xc3", false, "\xc3\xa9 \xc3"},
        {"OverlongMeans8Bit", "\xc0\xaf", false, "\xc0\xaf"},
        {"SurrogateCodeMeans8Bit", "\xed\xa0\x80", false, "\xed\xa0\x80"},
        {"OnlyBytesBeforeEndMarkCount", "\xc3\xa9\x1a\xff", true, "\\u233?"},
    };
    const std::string rtfStart = RtfStart();
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = test::ConvertedText(c.source, false);
        const char* charset = c.utf8 ? "charset=UTF-8\">" : "charset=ISO-8859-1\">";
        EXPECT_NE(html.find(charset), std::string::npos) << charset;
        EXPECT_EQ(html.find("\xef\xbb\xbf"), std::string::npos);
        const std::string rtf = test::ConvertedText(c.source, true);
        ASSERT_TRUE(rtf.starts_with(rtfStart + " ")) << "the RTF start never changes";
        const auto lineEnd = rtf.find(" \\par\r\n");
        ASSERT_NE(lineEnd, std::string::npos);
        EXPECT_EQ(rtf.substr(rtfStart.size() + 1, lineEnd - rtfStart.size() - 1), c.rtfLine);
    }
}

TEST(Document, NonAsciiWordIsNeverReserved) {
    EXPECT_EQ(HtmlBodyText(test::ConvertedText("b\xc3\xa9gin begin", false)), "b\xc3\xa9gin begin\r\n");
    EXPECT_NE(test::ConvertedText("b\xc3\xa9gin begin", false).find("b\xc3\xa9gin <b>begin</b>"), std::string::npos);
    const std::string rtf = test::ConvertedText("\xc3\xa9nd end", true);
    EXPECT_NE(rtf.find(" \\u233?nd \\plain\\f0\\fs18\\cf0\\b end"), std::string::npos);
}

}  // namespace
}  // namespace vornikel
