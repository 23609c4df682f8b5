// Whole documents: exact small ones, golden files, the text that survives the markup, and encodings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "parser_engine.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

using test::HtmlBodyText;
using test::ReadFile;

const std::string kRtfStart =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern Courier New;}}"
    "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\\deflang1043\\pard\\plain\\f0\\fs18\\cf0";

TEST(Document, MarkupFragments) {
    TParserEngine e;
    std::string s;
    e.RtfOutput = true;
    e.TextStart(s);
    EXPECT_EQ(s, kRtfStart);
    EXPECT_EQ(s.size(), 161u);
    e.TextStop(s);
    EXPECT_EQ(s, "\\par }");
    e.NewLine(s);
    EXPECT_EQ(s, " \\par");
    e.CommOff(s);
    std::string boldOff;
    e.BoldOff(boldOff);
    EXPECT_EQ(s, boldOff);
    e.RtfOutput = false;
    e.NewLine(s);
    EXPECT_EQ(s, "");
    e.TextStart(s);
    std::vector<std::string> lines;
    std::size_t at = 0, crlf;
    while ((crlf = s.find("\r\n", at)) != std::string::npos) {
        lines.push_back(s.substr(at, crlf - at));
        at = crlf + 2;
    }
    EXPECT_EQ(at, s.size()) << "every header line ends in CR LF";
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"");
    EXPECT_EQ(lines[1], "\"http://www.w3.org/TR/html4/strict.dtd\">");
    EXPECT_EQ(lines[4], "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">");
    EXPECT_EQ(lines[18], "</HEAD>");
    EXPECT_EQ(lines[23], "<pre><code>");
    EXPECT_EQ(lines[24], "");
    e.TextStop(s);
    EXPECT_EQ(s, "\r\n\r\n</code></pre>\r\n</p>\r\n\r\n</body>\r\n</html>");
}

TEST(Document, ExactSmallDocuments) {
    TParserEngine e(OutputFormat::kHtml);
    std::string htmlStart, htmlStop;
    e.TextStart(htmlStart);
    e.TextStop(htmlStop);
    const std::string B = "\\plain\\f0\\fs18\\cf0\\b ", P = "\\plain\\f0\\fs18\\cf0 ";
    struct Case {
        const char* name;
        std::string source;
        bool rtf;
        std::string expected;
    };
    const Case cases[] = {
        {"TwoLinesRtf", "unit A;\r\nend.", true,
         kRtfStart + " " + B + "unit " + P + "A; \\par\r\n" + B + "end." + P + " \\par\r\n\\par }\r\n"},
        {"FirstLineDigitAndSpaceSurvive", "1\r\n", true, kRtfStart + " 1 \\par\r\n\\par }\r\n"},
        {"NoLinesRtf", "\x1a", true, kRtfStart + " \\par }\r\n"},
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
    TParserEngine e(OutputFormat::kHtml);
    e.ConvertText("{ never closed");
    const std::string second = e.ConvertText("begin");
    EXPECT_NE(second.find("<b>begin</b>"), std::string::npos);
    EXPECT_EQ(second.find("</span>"), std::string::npos);
}

// Golden documents: set VORNIKEL_UPDATE_GOLDEN=1 to rewrite them, then review the change in git.
std::string LineDiff(const std::string& expected, const std::string& actual) {
    auto split = [](const std::string& s) {
        std::vector<std::string> v;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    };
    const auto a = split(expected), b = split(actual);
    std::ostringstream out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) && shown < 10; ++i) {
        const std::string* x = i < a.size() ? &a[i] : nullptr;
        const std::string* y = i < b.size() ? &b[i] : nullptr;
        if (x && y && *x == *y) continue;
        out << "@@ line " << i + 1 << "\n";
        if (x) out << "-" << *x << "\n";
        if (y) out << "+" << *y << "\n";
        ++shown;
    }
    return out.str();
}

// Inputs, relative to the source tree: the bundled samples and a few sources made for the tests. The
// expected documents are stored beside the test data under the input's file name.
constexpr const char* kGoldenInputs[] = {"samples/shapes.pas", "samples/groeten.pas",
                                         "tests/engine/data/mixed_ends.dpr", "tests/engine/data/cp1252.pas"};

std::string SourcePath(const char* relative) { return std::string(VORNIKEL_SOURCE_DIR) + "/" + relative; }

class Golden : public testing::TestWithParam<const char*> {};

TEST_P(Golden, MatchesStoredDocument) {
    const std::string source = ReadFile(SourcePath(GetParam()));
    const std::string name = std::filesystem::path(GetParam()).filename().string();
    for (const bool rtf : {false, true}) {
        const std::string expectedPath =
            TParserEngine::OutputNameFor(std::string(VORNIKEL_TEST_DATA) + "/" + name, rtf);
        const std::string actual = test::ConvertedText(source, rtf);
        if (std::getenv("VORNIKEL_UPDATE_GOLDEN")) test::WriteFile(expectedPath, actual);
        const std::string expected = ReadFile(expectedPath);
        EXPECT_EQ(expected, actual) << expectedPath << "\n" << LineDiff(expected, actual);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, testing::ValuesIn(kGoldenInputs), [](const auto& p) {
    std::string n = std::filesystem::path(p.param).filename().string();
    for (char& c : n) if (c == '.') c = '_';
    return n;
});

// Generated sources built from the pieces that matter to the highlighter, plus the samples.
std::vector<std::string> InvariantInputs() {
    static const char* const kPieces[] = {
        "begin", "end", "end;", "end.", " ", "  ", "\t", "{", "}", "(*", "*)", "(", ")", "*", "//", "/",
        "'", "x", "If", "<", ">", "&", "&amp;", "\\", ";", ".", "[", "]", "\r\n", "\n", "\r", "\xe9",
        "\xc3\xa9", "\x80", "0", "procedure", "\x1a", "\xef\xbb\xbf", "\0"};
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
    for (const char* f : kGoldenInputs) inputs.push_back(ReadFile(SourcePath(f)));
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
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = test::ConvertedText(c.source, false);
        const bool declaresUtf8 = html.find("charset=UTF-8\">") != std::string::npos;
        EXPECT_EQ(declaresUtf8, c.utf8);
        EXPECT_EQ(html.find("\xef\xbb\xbf"), std::string::npos);
        const std::string rtf = test::ConvertedText(c.source, true);
        EXPECT_EQ(rtf.substr(0, 161), kRtfStart) << "the RTF start never changes";
        const auto lineEnd = rtf.find(" \\par\r\n");
        ASSERT_NE(lineEnd, std::string::npos);
        EXPECT_EQ(rtf.substr(162, lineEnd - 162), c.rtfLine);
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
