// HTML's writer of a document's markup. The rules of a style are made once, as declarations, and from
// them both forms: a style block with a class on each element, or each element's declarations in its
// style attribute (inlineCss), for a whole document or the <pre> block alone (fragment).
#include <algorithm>
#include <string>
#include <vector>

#include "markup.h"
#include "style.h"

namespace vornikel::markup {

namespace {

struct Declaration {
    std::string_view property;
    std::string value;
};
using Declarations = std::vector<Declaration>;

struct Rule {
    std::string selector;
    Declarations declarations;
};

// The classic documents name two of their colours.
std::string CssColour(std::uint32_t rgb, bool classic) {
    if (classic && rgb == 0x0000ff) return "blue";
    if (classic && rgb == 0x808080) return "gray";
    return look::HexColour(rgb);
}

Declarations DeclarationsOf(const look::KindLook& k, bool classic) {
    Declarations d;
    if (k.colour) d.push_back({"color", CssColour(*k.colour, classic)});
    if (k.background) d.push_back({"background-color", look::HexColour(*k.background)});
    if (k.bold) d.push_back({"font-weight", "bold"});
    if (k.italic) d.push_back({"font-style", "italic"});
    if (k.underline) d.push_back({"text-decoration", "underline"});
    return d;
}

// The half points as CSS points: "9pt", "10.5pt".
std::string CssPoints(int halfPoints) {
    return std::to_string(halfPoints / 2) + (halfPoints % 2 != 0 ? ".5" : "") + "pt";
}

// The page's rule, the rule of each kind the document can hold and the code block's, in the style
// block's order. A rule without declarations is written nowhere.
struct Rules {
    Rule body;
    std::vector<Rule> kinds;
    Rule code;
};

Rules RulesOf(const DocumentOptions& options, const look::Style& style, bool classic) {
    Rules rules{{"body", {}}, {}, {"code", {}}};
    const look::KindLook& plain = style[LookKind::kPlain];
    if (!classic) {
        if (style.page) rules.body.declarations.push_back({"background-color", look::HexColour(*style.page)});
        if (plain.colour) rules.body.declarations.push_back({"color", look::HexColour(*plain.colour)});
    }
    for (const kinds::Row& row : kinds::kTable) {
        if (row.look == LookKind::kPlain || (row.pascalOnly && options.highlighting != Highlighting::kPascal) ||
            (row.look == LookKind::kLineNumber && !options.lineNumbers)) {
            continue;
        }
        if (classic && row.look == LookKind::kReserved) continue;  // the classic words are <b>
        rules.kinds.push_back({"span." + std::string(row.htmlClass), DeclarationsOf(style[row.look], classic)});
    }
    Declarations& code = rules.code.declarations;
    if (classic) {
        code = {{"font-family", "monospace"}, {"white-space", "pre"}};
    } else {
        // The font name is quoted: IsSafeFontName keeps quotes, backslashes and markup out of it.
        const std::string font = options.look.font.empty() ? "Courier New" : options.look.font;
        code = {{"font-family", "\"" + font + "\", monospace"},
                {"font-size", CssPoints(options.look.halfPoints)},
                {"white-space", "pre"}};
        look::KindLook block = plain;
        block.colour.reset();  // the page's (body)
        for (Declaration& d : DeclarationsOf(block, false)) code.push_back(std::move(d));
    }
    return rules;
}

// A rule as the style block holds it; the classic documents close it on its last declaration's line.
std::string RuleText(const Rule& rule, bool classic) {
    if (rule.declarations.empty()) return {};
    std::string text = rule.selector + "{";
    for (const Declaration& d : rule.declarations) text += "\r\n  " + std::string(d.property) + ": " + d.value + ";";
    text += classic ? "}" : "\r\n}";
    return text + "\r\n\r\n";
}

// Declarations as the value of a style attribute: "color: blue; font-style: italic". The font name is
// the only quoted CSS string in them; IsSafeFontName keeps both quotes out of it, so its double quotes
// become single ones, and nothing else can end the attribute.
std::string StyleAttribute(const Declarations& declarations) {
    std::string value;
    for (const Declaration& d : declarations) {
        if (!value.empty()) value += "; ";
        for (const char c : std::string(d.property) + ": " + d.value) {
            switch (c) {
                case '"': value += '\''; break;
                case '&': value += "&amp;"; break;
                case '<': value += "&lt;"; break;
                case '>': value += "&gt;"; break;
                default: value += c; break;
            }
        }
    }
    return value;
}

std::string OpeningTag(std::string_view element, const Declarations& declarations) {
    std::string tag = "<";
    tag += element;
    if (!declarations.empty()) {
        tag += " style=\"";
        tag += StyleAttribute(declarations);
        tag += '"';
    }
    tag += '>';
    return tag;
}

// The frame of every HTML document: the head, the style block (where the document has one), the body
// and the <pre> block that the lines go in.
constexpr std::string_view kHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\r\n"
    "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
constexpr std::string_view kAfterCharset =
    "\">\r\n"
    "<meta name=\"generator\" content=\"Vornikel by Tarvenko\">\r\n"
    "\r\n"
    "\r\n";
constexpr std::string_view kStyleOpen = "<style type=\"text/css\">\r\n";
constexpr std::string_view kStyleClose = "</style>\r\n\r\n";
constexpr std::string_view kHeadClose = "</HEAD>\r\n";
constexpr std::string_view kAfterBody = "\r\n\r\n<p>\r\n\r\n";
constexpr std::string_view kAroundLines = "\r\n\r\n";
constexpr std::string_view kAfterPre = "\r\n</p>\r\n\r\n</body>\r\n</html>";

}  // namespace

void WriteHtmlMarkup(DocumentMarkup::Parts& parts, const DocumentOptions& options, bool utf8, const look::Style& style,
                     bool classic) {
    if (!classic) {
        // Checked before any run (CheckLook); here again, as the last place before the markup.
        if (!look::IsSafeFontName(options.look.font)) throw LookError(LookError::Kind::kBadFont, options.look.font);
        if (options.look.halfPoints < kLeastHalfPoints || options.look.halfPoints > kMostHalfPoints) {
            throw LookError(LookError::Kind::kBadSize, std::to_string(options.look.halfPoints));
        }
    }
    const Rules rules = RulesOf(options, style, classic);
    std::string ruleText = RuleText(rules.body, classic);
    for (const Rule& r : rules.kinds) ruleText += RuleText(r, classic);
    ruleText += RuleText(rules.code, classic);
    if (classic) ruleText.resize(ruleText.size() - 2);  // no blank line before the classic block's end
    parts.styleRules = parts.Keep(std::move(ruleText));

    // Each kind's markup: a class, or its declarations inline. The classic documents' words are bold
    // elements.
    const bool inlined = options.inlineCss;
    std::array<RunMarkup, kinds::kCount> markup{};
    for (const kinds::Row& row : kinds::kTable) {
        RunMarkup& m = markup[static_cast<std::size_t>(row.look)];
        if (row.look == LookKind::kPlain) continue;
        if (classic && row.look == LookKind::kReserved) {
            m = {"<b>", "</b>"};
        } else if (inlined) {
            m = {parts.Keep(OpeningTag("span", DeclarationsOf(style[row.look], classic))), "</span>"};
        } else {
            m = {parts.Keep("<span class=\"" + std::string(row.htmlClass) + "\">"), "</span>"};
        }
    }
    for (std::size_t r = 0; r < kRunMarkups; ++r) {
        parts.runs[r] = markup[static_cast<std::size_t>(kinds::LookOf(static_cast<pascal::RunKind>(r)))];
    }
    Fragments& f = parts.fragments;
    const auto of = [&](LookKind k) { return markup[static_cast<std::size_t>(k)]; };
    f.boldOn = of(LookKind::kReserved).on;
    f.boldOff = of(LookKind::kReserved).off;
    f.commOn = of(LookKind::kComment).on;
    f.commOff = of(LookKind::kComment).off;
    f.newLine = kHtmlNewLine;
    if (options.lineNumbers) {
        f.numberOn = of(LookKind::kLineNumber).on;
        f.numberOff = of(LookKind::kLineNumber).off;
    }

    // The frame. Inline, the <pre> block carries the font and size (the code rule) and the page's colours
    // (the body rule) itself, so that pasted anywhere it keeps its look; a declaration of the code rule's
    // own wins over the page's. A line break right after <pre> is dropped by HTML readers: this one, so
    // that the lines show as in the class-based block (whose first line follows <code>), an empty first
    // line included.
    std::string preOpen = "<pre><code>";
    std::string_view preClose = "</code></pre>";
    std::string bodyTag = "<BODY>";
    if (inlined) {
        Declarations block = rules.code.declarations;
        for (const Declaration& d : rules.body.declarations) {
            if (std::none_of(block.begin(), block.end(),
                             [&](const Declaration& c) { return c.property == d.property; }))
                block.push_back(d);
        }
        preOpen = OpeningTag("pre", block) + "\r\n";
        preClose = "</pre>";
        bodyTag = OpeningTag("BODY", rules.body.declarations);
    }
    if (options.fragment) {
        f.textStart = parts.Keep(std::move(preOpen));
        f.textStop = preClose;
        return;
    }
    std::string start = std::string(kHead) + (utf8 ? "UTF-8" : "ISO-8859-1") + std::string(kAfterCharset);
    if (!inlined) start += std::string(kStyleOpen) + std::string(parts.styleRules) + std::string(kStyleClose);
    start += std::string(kHeadClose) + bodyTag + std::string(kAfterBody) + preOpen + std::string(kAroundLines);
    f.textStart = parts.Keep(std::move(start));
    f.textStop = parts.Keep(std::string(kAroundLines) + std::string(preClose) + std::string(kAfterPre));
}

}  // namespace vornikel::markup
