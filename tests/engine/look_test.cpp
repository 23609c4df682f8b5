// A document's look: font names and theme values that could break out of their place in RTF, HTML or
// CSS, the colours that give way on white paper, and the bad looks refused before any markup is made.
// The golden documents of each style are in document_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "look.h"
#include "parser_engine.h"
#include "rtf_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

using test::ConvertedText;
using test::FormatOf;

constexpr std::string_view kSource = "begin { note } x := 'a<b&c' (* two\r\nlines *) end.\r\n";

DocumentOptions WithLook(bool rtf, Look look, bool pascal = false) {
    DocumentOptions o{.format = FormatOf(rtf), .look = std::move(look)};
    if (pascal) o.highlighting = Highlighting::kPascal;
    return o;
}

std::string ThemeFile(const test::TempDir& dir, const std::string& textStyles, const std::string& editor = "{}") {
    const std::string path = (dir.Path() / "t.theme").string();
    test::WriteFile(path, "{\"text-styles\": " + textStyles + ", \"editor-colors\": " + editor + "}");
    return path;
}

TEST(Look, FontNamesWithMarkupCharactersAreRefused) {
    for (const char* font : {"A\\B", "A{B", "A}B", "A;B", "A<B", "A>B", "A\"B", "A'B", "A\nB", "A\tB",
                             "A\x7f"
                             "B",
                             "Caf\xc3\xa9", " Mono", "Mono "}) {
        SCOPED_TRACE(testing::PrintToString(font));
        try {
            CheckLook({.font = font});
            ADD_FAILURE() << "accepted";
        } catch (const LookError& e) {
            EXPECT_EQ(e.kind(), LookError::Kind::kBadFont);
            EXPECT_EQ(e.subject(), font);
        }
        for (const bool rtf : {false, true}) {
            EXPECT_THROW(ConvertedText(kSource, WithLook(rtf, {.font = font})), LookError);
        }
    }
}

// Every other printable character stands in the font table and the quoted CSS as it is, and the text of
// the documents reads back as the source's.
TEST(Look, OtherFontNamesStandAsTheyAreAndTheSourceReadsBack) {
    const std::string font = "Mono & Co, (x) #1 [y] ~!@$%^*_+=|`?/.-:";
    for (const bool pascal : {false, true}) {
        const std::string rtf = ConvertedText(kSource, WithLook(true, {.font = font, .halfPoints = 25}, pascal));
        EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fmodern " + font + ";}}"), std::string::npos);
        const rtf::Document read = rtf::Read(rtf);
        EXPECT_EQ(read.PlainText(), rtf::Read(ConvertedText(kSource, true)).PlainText());
        for (const rtf::Run& r : read.runs) {
            EXPECT_EQ(r.style.font, font);
            EXPECT_EQ(r.style.halfPoints, 25);
        }
        const std::string html = ConvertedText(kSource, WithLook(false, {.font = font, .halfPoints = 25}, pascal));
        EXPECT_NE(html.find("font-family: \"" + font + "\", monospace;\r\n  font-size: 12.5pt;"), std::string::npos);
        EXPECT_EQ(test::HtmlBodyText(html, false, pascal), test::SourceLines(kSource));
    }
}

TEST(Look, BadLooksAreTold) {
    test::TempDir dir;
    test::WriteFile(dir.Path() / "list.theme", "[1, 2]");
    test::WriteFile(dir.Path() / "broken.theme", "{\"text-styles\": {");
    test::WriteFile(dir.Path() / "nostyles.theme", "{\"editor-colors\": {}}");
    const struct {
        const char* name;
        Look look;
        LookError::Kind kind;
        int systemError;
    } cases[] = {
        {"size below", {.halfPoints = 11}, LookError::Kind::kBadSize, 0},
        {"size above", {.halfPoints = 145}, LookError::Kind::kBadSize, 0},
        {"unknown built-in", {.style = "Donker"}, LookError::Kind::kUnknownStyle, 0},
        {"missing file", {.style = (dir.Path() / "none.theme").string()}, LookError::Kind::kUnreadableTheme, ENOENT},
        {"a directory", {.style = dir.Path().string() + "/"}, LookError::Kind::kUnreadableTheme, EISDIR},
        {"no object", {.style = (dir.Path() / "list.theme").string()}, LookError::Kind::kNotATheme, 0},
        {"no JSON", {.style = (dir.Path() / "broken.theme").string()}, LookError::Kind::kNotATheme, 0},
        {"no text styles", {.style = (dir.Path() / "nostyles.theme").string()}, LookError::Kind::kNotATheme, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CheckLook(c.look);
            ADD_FAILURE() << "accepted";
        } catch (const LookError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.systemError(), c.systemError);
        }
        EXPECT_THROW(ConvertedText(kSource, WithLook(true, c.look)), LookError);
    }
    // The bounds themselves are sizes.
    EXPECT_NO_THROW(CheckLook({.halfPoints = 12}));
    EXPECT_NO_THROW(CheckLook({.halfPoints = 144}));
}

// A theme's values reach the documents only as six hex digits: anything else is no colour.
TEST(Look, ThemeColoursOtherThanHexAreIgnored) {
    test::TempDir dir;
    const std::string theme = ThemeFile(dir,
                                        R"({"Normal": {"text-color": "#123456"},
            "Keyword": {"text-color": "red;}</style><script>"},
            "Comment": {"text-color": "#12345"}, "Preprocessor": {"text-color": "#zzzzzz"},
            "String": {"text-color": 255}, "DecVal": {"text-color": "#AbCdEf", "bold": "yes"},
            "Others": {"text-color": "#1f00zz"}})",
                                        "{\"BackgroundColor\": \"url(x)\"}");
    const std::string html = ConvertedText(kSource, WithLook(false, {.style = theme}, true));
    const std::string style = html.substr(0, html.find("</style>"));
    for (const char* gone : {"red", "script", "#12345;", "zzz", "url", "255", "#1f00", "span.asm"}) {
        EXPECT_EQ(style.find(gone), std::string::npos) << gone;
    }
    EXPECT_NE(style.find("span.number{\r\n  color: #abcdef;\r\n}"), std::string::npos) << style;
    // Styles without a colour of their own are the text's, as in the editors: no rule of their own.
    EXPECT_NE(style.find("body{\r\n  color: #123456;\r\n}"), std::string::npos) << style;
    EXPECT_EQ(style.find("span.comment"), std::string::npos) << style;
    EXPECT_EQ(style.find("background"), std::string::npos);
}

// The page's colour is the editor's background, else the Normal text's; the code block keeps the Normal
// text's own background, in the style block and inline alike, where the two differ.
TEST(Look, ThemeBackgroundsGoToThePageAndTheBlock) {
    test::TempDir dir;
    const std::string normal = R"({"Normal": {"text-color": "#101010", "background-color": "#aa0000"}})";
    const std::string onlyNormal = ThemeFile(dir, normal);
    DocumentOptions o = WithLook(false, {.style = onlyNormal});
    std::string html = ConvertedText(kSource, o);
    EXPECT_NE(html.find("body{\r\n  background-color: #aa0000;\r\n  color: #101010;\r\n}"), std::string::npos) << html;
    o.inlineCss = true;
    html = ConvertedText(kSource, o);
    EXPECT_NE(html.find("<BODY style=\"background-color: #aa0000; color: #101010\">"), std::string::npos) << html;

    test::TempDir other;
    const std::string both = ThemeFile(other, normal, R"({"BackgroundColor": "#00bb00"})");
    o = WithLook(false, {.style = both});
    html = ConvertedText(kSource, o);
    EXPECT_NE(html.find("body{\r\n  background-color: #00bb00;"), std::string::npos) << html;
    EXPECT_NE(html.find("white-space: pre;\r\n  background-color: #aa0000;\r\n}"), std::string::npos) << html;
    o.inlineCss = o.fragment = true;
    html = ConvertedText(kSource, o);
    const std::string pre = html.substr(0, html.find('>'));
    EXPECT_NE(pre.find("background-color: #aa0000"), std::string::npos) << pre;
    EXPECT_EQ(pre.find("#00bb00"), std::string::npos) << pre;
    EXPECT_NE(pre.find("color: #101010"), std::string::npos) << pre;
}

// RTF is read on white paper: light text colours give way to the classic colour of their kind, and only
// those; HTML keeps them on the style's page.
TEST(Look, LightColoursGiveWayOnWhitePaper) {
    test::TempDir dir;
    const std::string theme = ThemeFile(dir,
                                        R"({"Normal": {"text-color": "#f0f0f0"},
            "Keyword": {"text-color": "#ffff00", "bold": true},
            "Comment": {"text-color": "#767676", "italic": true}})",
                                        R"({"BackgroundColor": "#000000", "LineNumbers": "#eeeeee"})");
    const std::vector<GivenWay> given = CheckLook({.style = theme});
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[0].kind, LookKind::kPlain);
    EXPECT_EQ(given[0].colour, "#f0f0f0");
    EXPECT_EQ(given[1].kind, LookKind::kReserved);
    EXPECT_EQ(given[2].kind, LookKind::kLineNumber);  // #767676 is 4.5:1 and stays

    DocumentOptions o = WithLook(true, {.style = theme});
    o.lineNumbers = true;
    const rtf::Document read = rtf::Read(ConvertedText(kSource, o));
    for (const rtf::Run& r : read.runs) {
        SCOPED_TRACE(r.text);
        if (r.text == "begin ") {
            EXPECT_TRUE(r.style.bold);
            EXPECT_EQ(r.style.color, 0u);  // the classic black
        } else if (r.text.starts_with("{ note")) {
            EXPECT_EQ(r.style.color, 0x767676u);
        } else if (r.text.starts_with("1 ")) {
            EXPECT_EQ(r.style.color, 0x808080u);  // the classic grey
        }
    }
    const std::string rtf = ConvertedText(kSource, o);
    EXPECT_EQ(rtf.find("\\red240"), std::string::npos);
    EXPECT_EQ(rtf.find("\\red255\\green255\\blue0"), std::string::npos);

    const std::string html = ConvertedText(kSource, WithLook(false, {.style = theme}));
    EXPECT_NE(html.find("background-color: #000000;\r\n  color: #f0f0f0;"), std::string::npos);
    EXPECT_NE(html.find("color: #ffff00;"), std::string::npos);
    // The built-ins: only donker has light colours.
    EXPECT_TRUE(CheckLook({}).empty());
    EXPECT_TRUE(CheckLook({.style = "zwartwit"}).empty());
    EXPECT_FALSE(CheckLook({.style = "donker"}).empty());
}

// The default look is the classic documents' (the goldens hold their bytes); klassiek in another size
// changes the size and nothing else the reader sees.
TEST(Look, KlassiekInAnotherSizeKeepsTheClassicStyles) {
    for (const bool pascal : {false, true}) {
        const rtf::Document classic = rtf::Read(ConvertedText(kSource, WithLook(true, {}, pascal)));
        const rtf::Document bigger = rtf::Read(ConvertedText(kSource, WithLook(true, {.halfPoints = 24}, pascal)));
        ASSERT_EQ(classic.runs.size(), bigger.runs.size());
        for (std::size_t k = 0; k < classic.runs.size(); ++k) {
            rtf::CharStyle expected = classic.runs[k].style;
            expected.halfPoints = 24;
            EXPECT_EQ(bigger.runs[k].text, classic.runs[k].text);
            EXPECT_EQ(bigger.runs[k].style, expected) << bigger.runs[k].text;
        }
    }
}

}  // namespace
}  // namespace vornikel
