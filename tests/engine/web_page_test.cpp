// HTML for web pages and mail: the highlighted block alone (fragment), each style on its element (inline
// styles) and the style block's rules alone (StyleRulesOf). Each is held against the class-based document
// of the same options, taken apart here by a small CSS and tag reader of the test's own. The golden
// documents of these outputs are in document_test.cpp.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "look.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel {
namespace {

using test::ConvertedText;

// Every kind of both readings, markup characters in strings and comments, and a non-ASCII character (a
// UTF-8 source, whose bytes a fragment keeps without declaring them).
constexpr std::string_view kSource =
    "{$R+} program P; // <note> & more\r\n"
    "(* two\r\n"
    "lines *) var S: string = 'a<b&c'; X: Integer = $FF;\r\n"
    "begin asm nop end; Q('caf\xc3\xa9'); end.\r\n";

using Declarations = std::map<std::string, std::string>;

std::string Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

// "a: b; c: d" (a style attribute's value with its entities undone) or a rule's body. Either quote
// around a CSS string is the same string.
Declarations ReadDeclarations(std::string_view text) {
    Declarations d;
    std::string s(text);
    for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = s.find(entity)) != std::string::npos;) s.replace(at, entity.size(), c);
    }
    for (char& c : s) {
        if (c == '\'') c = '"';
    }
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t semi = std::min(s.find(';', pos), s.size());
        const std::string decl = s.substr(pos, semi - pos);
        pos = semi + 1;
        if (Trim(decl).empty()) continue;
        const std::size_t colon = decl.find(':');
        EXPECT_NE(colon, std::string::npos) << decl;
        if (colon == std::string::npos) continue;
        EXPECT_EQ(d.count(Trim(decl.substr(0, colon))), 0u) << "said twice: " << decl;
        d[Trim(decl.substr(0, colon))] = Trim(decl.substr(colon + 1));
    }
    return d;
}

std::map<std::string, Declarations> ReadRules(std::string_view css) {
    std::map<std::string, Declarations> rules;
    std::size_t pos = 0;
    for (std::size_t open; (open = css.find('{', pos)) != std::string_view::npos;) {
        const std::size_t close = css.find('}', open);
        if (close == std::string_view::npos) {
            ADD_FAILURE() << "rule left open: " << css.substr(open);
            break;
        }
        rules[Trim(css.substr(pos, open - pos))] = ReadDeclarations(css.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    EXPECT_EQ(Trim(css.substr(pos)), "");
    return rules;
}

// The text between `from` and `to` (both found, `to` after `from`).
std::string_view Between(std::string_view s, std::string_view from, std::string_view to) {
    const std::size_t a = s.find(from);
    const std::size_t b = s.rfind(to);
    if (a == std::string_view::npos || b == std::string_view::npos || b < a + from.size()) {
        ADD_FAILURE() << "no " << from << " ... " << to;
        return {};
    }
    return s.substr(a + from.size(), b - a - from.size());
}

// A line part's tags (without their brackets) and its text with them taken out.
struct Markup {
    std::vector<std::string> tags;
    std::string text;
};
Markup ReadMarkup(std::string_view html) {
    Markup m;
    std::size_t pos = 0;
    for (std::size_t lt; (lt = html.find('<', pos)) != std::string_view::npos;) {
        m.text += html.substr(pos, lt - pos);
        const std::size_t gt = html.find('>', lt);
        if (gt == std::string_view::npos) {
            ADD_FAILURE() << "tag left open";
            return m;
        }
        m.tags.emplace_back(html.substr(lt + 1, gt - lt - 1));
        pos = gt + 1;
    }
    m.text += html.substr(pos);
    return m;
}

// The lines of a class-based document: its <pre><code> block without the blank lines around them.
std::string_view LinesOf(std::string_view document) {
    return Between(document, "<pre><code>\r\n\r\n", "\r\n\r\n</code></pre>");
}

// The inline lines must be the class-based ones with each `span class="X"` replaced by the declarations
// of the rule span.X (a bare span where there is none); every other tag and all text the same.
void ExpectInlineLines(std::string_view classLines, std::string_view inlineLines,
                       const std::map<std::string, Declarations>& rules, bool someSpans = true) {
    const Markup classes = ReadMarkup(classLines);
    const Markup inlined = ReadMarkup(inlineLines);
    EXPECT_EQ(inlined.text, classes.text);
    ASSERT_EQ(inlined.tags.size(), classes.tags.size());
    std::size_t spans = 0;
    for (std::size_t k = 0; k < classes.tags.size(); ++k) {
        const std::string& c = classes.tags[k];
        const std::string& i = inlined.tags[k];
        if (!c.starts_with("span class=\"")) {
            EXPECT_EQ(i, c);
            continue;
        }
        ++spans;
        const std::string selector = "span." + c.substr(12, c.size() - 13);
        const auto rule = rules.find(selector);
        if (rule == rules.end() || rule->second.empty()) {
            EXPECT_EQ(i, "span") << selector;
            continue;
        }
        ASSERT_TRUE(i.starts_with("span style=\"") && i.ends_with("\"")) << i;
        EXPECT_EQ(ReadDeclarations(i.substr(12, i.size() - 13)), rule->second) << selector << ": " << i;
    }
    if (someSpans) {
        EXPECT_GT(spans, 0u);
    }
}

// The block of an inline fragment: the code rule's font and size and the body rule's colours, the code
// rule's own colours winning.
Declarations BlockDeclarations(const std::map<std::string, Declarations>& rules) {
    Declarations d = rules.count("code") ? rules.at("code") : Declarations{};
    if (rules.count("body")) d.insert(rules.at("body").begin(), rules.at("body").end());
    return d;
}

struct LookCase {
    const char* name;
    Look look;
};

std::vector<LookCase> Looks() {
    return {{"klassiek", {}},
            {"zwartwit", {.style = "zwartwit"}},
            {"donker", {.style = "donker"}},
            // A theme (one of its colours tries to end its rule), a font name holding '&'.
            {"theme", {.font = "Mono & Co", .halfPoints = 21, .style = VORNIKEL_TEST_DATA "/look/small.theme"}}};
}

TEST(WebPage, FragmentsAndInlineStylesFollowTheClassBasedDocument) {
    for (const LookCase& look : Looks()) {
        for (const bool pascal : {false, true}) {
            for (const bool numbers : {false, true}) {
                SCOPED_TRACE(std::string(look.name) + (pascal ? " --pascal" : "") + (numbers ? " -n" : ""));
                DocumentOptions o{.lineNumbers = numbers, .look = look.look};
                if (pascal) o.highlighting = Highlighting::kPascal;
                const std::string document = ConvertedText(kSource, o);
                const std::string rules = StyleRulesOf(o);
                EXPECT_EQ(rules, Between(document, "<style type=\"text/css\">\r\n", "</style>"));
                const auto parsed = ReadRules(rules);
                const std::string_view lines = LinesOf(document);

                DocumentOptions f = o;
                f.fragment = true;
                const std::string fragment = ConvertedText(kSource, f);
                EXPECT_EQ(fragment, "<pre><code>" + std::string(lines) + "</code></pre>\r\n");

                f.inlineCss = true;
                const std::string inlineFragment = ConvertedText(kSource, f);
                const std::size_t preEnd = inlineFragment.find('>');
                ASSERT_TRUE(inlineFragment.starts_with("<pre style=\"")) << inlineFragment;
                EXPECT_EQ(ReadDeclarations(inlineFragment.substr(12, preEnd - 13)), BlockDeclarations(parsed));
                ASSERT_TRUE(inlineFragment.ends_with("</pre>\r\n"));
                // A line break after <pre>, which readers drop, so that an empty first line stays.
                EXPECT_EQ(inlineFragment.substr(preEnd + 1, 2), "\r\n");
                const std::string_view inlineLines =
                    std::string_view(inlineFragment).substr(preEnd + 3, inlineFragment.size() - preEnd - 3 - 8);
                ExpectInlineLines(lines, inlineLines, parsed);
                for (const char* absent : {"class=", "charset", "<style", "<html", "<code"}) {
                    EXPECT_EQ(inlineFragment.find(absent), std::string::npos) << absent;
                }

                // A whole document with inline styles: its head without a style block, the body rule on
                // the body, the same lines.
                f.fragment = false;
                const std::string inlineDocument = ConvertedText(kSource, f);
                EXPECT_TRUE(inlineDocument.starts_with(document.substr(0, document.find("<meta name="))));
                EXPECT_EQ(inlineDocument.find("<style"), std::string::npos);
                EXPECT_EQ(inlineDocument.find("class="), std::string::npos);
                const std::size_t body = inlineDocument.find("<BODY");
                ASSERT_NE(body, std::string::npos);
                const std::string bodyTag = inlineDocument.substr(body, inlineDocument.find('>', body) - body);
                if (parsed.count("body")) {
                    EXPECT_EQ(ReadDeclarations(Between(bodyTag, "style=\"", "\"")), parsed.at("body"));
                } else {
                    EXPECT_EQ(bodyTag, "<BODY");
                }
                const std::string_view block = std::string_view(inlineDocument).substr(inlineDocument.find("<pre"));
                EXPECT_EQ(block.substr(0, block.find('>')), inlineFragment.substr(0, preEnd));
                ExpectInlineLines(lines, Between(block, ">\r\n\r\n\r\n", "\r\n\r\n</pre>"), parsed);
                EXPECT_TRUE(inlineDocument.ends_with("</pre>\r\n</p>\r\n\r\n</body>\r\n</html>\r\n"));
            }
        }
    }
}

// Generated sources of the pieces that matter to both readings: comments left open over lines, markup
// characters, strings, a line number before a comment's continuation.
TEST(WebPage, InlineStylesHoldForGeneratedSources) {
    static const char* const kPieces[] = {
        "begin", " ",  "{",  "}",  "(*",   "*)",  "//",  "'",     "<span class=\"x\">",
        "&",     "<",  ">",  "\\", "$FF",  "1.5", "#13", "{$R+}", "asm nop end",
        "\r\n",  "\n", "\r", "x",  "\xe9", "end."};
    std::mt19937 rng(19);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1), length(0, 40);
    for (const Look& look : {Look{}, Look{.style = "donker"}}) {
        for (const bool pascal : {false, true}) {
            DocumentOptions o{.lineNumbers = true, .look = look};
            if (pascal) o.highlighting = Highlighting::kPascal;
            const auto rules = ReadRules(StyleRulesOf(o));
            DocumentOptions f = o;
            f.fragment = f.inlineCss = true;
            for (int n = 0; n < 300; ++n) {
                std::string source;
                for (std::size_t k = length(rng); k > 0; --k) source += kPieces[piece(rng)];
                SCOPED_TRACE(testing::PrintToString(source) + (pascal ? " --pascal" : ""));
                const std::string document = ConvertedText(source, o);
                const std::string fragment = ConvertedText(source, f);
                const std::size_t preEnd = fragment.find(">\r\n");
                ASSERT_TRUE(fragment.ends_with("</pre>\r\n"));
                ExpectInlineLines(LinesOf(document),
                                  std::string_view(fragment).substr(preEnd + 3, fragment.size() - preEnd - 3 - 8),
                                  rules, false);
            }
        }
    }
}

TEST(WebPage, RtfIgnoresTheHtmlOnlyOptions) {
    for (const bool pascal : {false, true}) {
        DocumentOptions o{.format = OutputFormat::kRtf, .look = {.style = "donker"}};
        if (pascal) o.highlighting = Highlighting::kPascal;
        const std::string plain = ConvertedText(kSource, o);
        o.fragment = o.inlineCss = true;
        EXPECT_EQ(ConvertedText(kSource, o), plain);
    }
}

// The engine's one-line interface follows the options as the documents do, also when they change on the
// same engine (the window's copy of the document sets them and then converts with the buttons' again).
TEST(WebPage, OneEngineSwitchesBetweenClassesAndInlineStyles) {
    TParserEngine e(DocumentOptions{});
    EXPECT_EQ(e.ParseString("begin { c }"), "<b>begin </b><span class=\"comment\">{ c }</span>");
    e.SetOptions({.fragment = true, .inlineCss = true});
    EXPECT_EQ(e.ParseString("begin { c }"),
              "<b>begin </b><span style=\"color: blue; font-style: italic\">{ c }</span>");
    std::string on;
    e.CommOn(on);
    EXPECT_EQ(on, "<span style=\"color: blue; font-style: italic\">");
    EXPECT_EQ(e.ConvertText("x { c"),
              "<pre style=\"font-family: monospace; white-space: pre\">\r\nx <span style=\"color: blue; font-style: "
              "italic\">{ c\r\n</span></pre>\r\n");
    e.SetOptions({});
    e.ResetState();  // the document ended inside its comment
    EXPECT_EQ(e.ParseString("begin { c }"), "<b>begin </b><span class=\"comment\">{ c }</span>");
    EXPECT_EQ(e.ConvertText("x"), ConvertedText("x", false));
}

TEST(WebPage, StyleRulesOfABadLookAreRefused) {
    EXPECT_THROW(StyleRulesOf({.look = {.font = "A\"B"}}), LookError);
    EXPECT_THROW(StyleRulesOf({.look = {.style = "paars"}}), LookError);
    EXPECT_THROW(StyleRulesOf({.look = {.style = "/no/such.theme"}}), LookError);
}

}  // namespace
}  // namespace vornikel
