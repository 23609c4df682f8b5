// Our own RTF documents read back: the text is the source's, reserved words are the bold runs and
// comments the italic blue ones, all in Courier New at 9 pt.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "document_check.h"
#include "parser_engine.h"
#include "rtf_reader.h"
#include "test_support.h"

namespace vornikel::rtf {
namespace {

constexpr std::uint32_t kBlue = 0x0000FF;

// The runs in a notation that shows the highlighting: <b>reserved</b>, <c>comment</c>, plain as it is.
// Every run must also be in the document's one font and size.
std::string Marked(const Document& doc) {
    std::string out;
    for (const Run& r : doc.runs) {
        EXPECT_EQ(r.style.font, "Courier New") << r.text;
        EXPECT_EQ(r.style.halfPoints, 18) << r.text;
        const CharStyle& s = r.style;
        if (!s.italic && s.color == 0) {
            out += s.bold ? "<b>" + r.text + "</b>" : r.text;
        } else if (!s.bold && s.italic && s.color == kBlue) {
            out += "<c>" + r.text + "</c>";
        } else {
            out += "<?>" + r.text + "</?>";  // a style the engine never writes
        }
    }
    return out;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

// The same source's HTML document in the same notation. Both formats come from the same highlighter
// decisions, so this is what the RTF must read as. The formats differ only in their line ends: RTF
// writes a space before each \par and one more \par at the end.
std::string MarkedFromHtml(std::string_view html) {
    constexpr std::string_view kBodyStart = "<pre><code>\r\n\r\n";
    constexpr std::string_view kBodyEnd = "\r\n\r\n</code></pre>";
    const std::size_t start = html.find(kBodyStart) + kBodyStart.size();
    std::string body(html.substr(start, html.rfind(kBodyEnd) - start));
    ReplaceAll(body, "<span class=\"comment\">", "<c>");
    ReplaceAll(body, "</span>", "</c>");
    ReplaceAll(body, "</b><b>", "");  // adjacent bold words are one run in RTF
    ReplaceAll(body, "</c><c>", "");
    ReplaceAll(body, "\r\n", " \n");
    ReplaceAll(body, "&lt;", "<");
    ReplaceAll(body, "&gt;", ">");
    ReplaceAll(body, "&amp;", "&");
    return body + "\n";
}

class RtfRoundTrip : public ::testing::Test {
protected:
    std::string Convert(std::string_view source, bool rtf) {
        engine_.RtfOutput = rtf;
        return engine_.ConvertText(source);
    }

    TParserEngine engine_{DocumentOptions{}};
};

struct Snippet {
    const char* name;
    std::string source;
    std::string marked;  // what the document reads as
};

// The 32 characters of code page 1252 at bytes 0x80..0x9F, the five undefined ones as their C1 code.
const std::string kCp1252C1 =
    "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
    "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

// A comment holding every byte from 0x80 up, then a string with the euro sign's byte.
std::string Cp1252Source() {
    std::string s = "{";
    for (int b = 0x80; b < 0x100; ++b) s += static_cast<char>(b);
    s.append("} x := '\x80';");
    return s;
}

// Bytes 0xA0..0xFF are the Latin-1 characters of the same number.
std::string Latin1UpperHalfAsUtf8() {
    std::string s;
    for (int b = 0xA0; b < 0x100; ++b) {
        s += static_cast<char>(0xC0 | (b >> 6));
        s += static_cast<char>(0x80 | (b & 0x3F));
    }
    return s;
}

TEST_F(RtfRoundTrip, Snippets) {
    const Snippet cases[] = {
        {"unit_and_end", "unit A;\r\nend.", "<b>unit </b>A; \n<b>end.</b> \n\n"},
        {"brace_comment_over_lines", "{ one\r\n  two } x := 1;", "<c>{ one \n  two }</c> x := 1; \n\n"},
        {"star_and_line_comments", "if a then (* note *) b; // done",
         "<b>if </b>a <b>then </b><c>(* note *)</c> b; <c>// done</c> \n\n"},
        {"rtf_specials_in_string", "s := '{\\}' + 'begin';", "s := '{\\}' + 'begin'; \n\n"},
        {"empty_lines_and_indent", "\r\n  begin\r\n\r\nend", " \n  <b>begin</b> \n \n<b>end</b> \n\n"},
        {"first_line_starts_with_digit", "1 + 2", "1 + 2 \n\n"},
        {"comment_open_at_end", "{ open\nstill", "<c>{ open \nstill \n</c>\n"},
        {"no_lines", "", "\n"},
        {"utf8_source", "// caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nx := 'na\xC3\xAFve';",
         "<c>// caf\u00E9 \u20AC \U0001F600</c> \nx := 'na\u00EFve'; \n\n"},
        {"utf8_byte_order_mark",
         "\xEF\xBB\xBF"
         "begin { \xC3\xA9 }",
         "<b>begin </b><c>{ \u00E9 }</c> \n\n"},
        {"cp1252_source", Cp1252Source(), "<c>{" + kCp1252C1 + Latin1UpperHalfAsUtf8() + "}</c> x := '\u20AC'; \n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Document doc = Read(Convert(c.source, true));
        EXPECT_EQ(Marked(doc), c.marked);
        EXPECT_EQ(check::Problem(doc), "");
    }
}

TEST_F(RtfRoundTrip, SampleUnitMatchesSourceAndHtml) {
    const std::string source = test::ReadFile(VORNIKEL_TEST_DATA "/sample.pas");

    const Document doc = Read(Convert(source, true));
    EXPECT_EQ(check::Problem(doc), "");

    // The text: every source line, then the space and paragraph end of " \par", then the closing \par.
    std::string expected;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) expected += line + " \n";
    expected += "\n";
    EXPECT_EQ(doc.PlainText(), expected);

    EXPECT_EQ(Marked(doc), MarkedFromHtml(Convert(source, false)));
}

}  // namespace
}  // namespace vornikel::rtf
