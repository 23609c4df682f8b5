#include "markup.h"

#include <algorithm>
#include <stdexcept>

#include "style.h"

namespace vornikel::markup {
namespace {

#define VORNIKEL_RTF_START(moreColours)                                                   \
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern Courier New;}}" \
    "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;" moreColours               \
    "}\\deflang1043\\pard\\plain\\f0\\fs18\\cf0"

constexpr std::string_view kRtfStart = VORNIKEL_RTF_START("");
static_assert(kRtfStart.size() == 161);
// Colour 2, grey, is the line numbers'.
constexpr std::string_view kRtfStartNumbered = VORNIKEL_RTF_START("\\red128\\green128\\blue128;");
// Highlighting as Free Pascal reads the source: colour 2 stays the line numbers' (used or not), then the
// compiler directives' (green), the strings' (dark red), the numbers' (purple) and the asm bodies'
// (brown), all dark enough for print.
constexpr std::string_view kRtfStartPascal = VORNIKEL_RTF_START(
    "\\red128\\green128\\blue128;\\red0\\green128\\blue0;\\red163\\green21\\blue21;\\red128\\green0\\blue128;"
    "\\red128\\green64\\blue0;");
#undef VORNIKEL_RTF_START

#define VORNIKEL_HTML_START(charset, moreStyles)                              \
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\r\n"                 \
    "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n"                          \
    "<html>\r\n"                                                              \
    "<head>\r\n"                                                              \
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" charset \
    "\">\r\n"                                                                 \
    "<meta name=\"generator\" content=\"Vornikel by Tarvenko\">\r\n"          \
    "\r\n"                                                                    \
    "\r\n"                                                                    \
    "<style type=\"text/css\">\r\n"                                           \
    "span.comment{\r\n"                                                       \
    "  color: blue;\r\n"                                                      \
    "  font-style: italic;}\r\n"                                              \
    "\r\n" moreStyles                                                         \
    "code{\r\n"                                                               \
    "  font-family: monospace;\r\n"                                           \
    "  white-space: pre;}\r\n"                                                \
    "</style>\r\n"                                                            \
    "\r\n"                                                                    \
    "</HEAD>\r\n"                                                             \
    "<BODY>\r\n"                                                              \
    "\r\n"                                                                    \
    "<p>\r\n"                                                                 \
    "\r\n"                                                                    \
    "<pre><code>\r\n"                                                         \
    "\r\n"

#define VORNIKEL_HTML_NUMBER_STYLE \
    "span.lineno{\r\n"             \
    "  color: gray;}\r\n"          \
    "\r\n"

#define VORNIKEL_HTML_PASCAL_STYLES \
    "span.directive{\r\n"           \
    "  color: #008000;}\r\n"        \
    "\r\n"                          \
    "span.string{\r\n"              \
    "  color: #a31515;}\r\n"        \
    "\r\n"                          \
    "span.number{\r\n"              \
    "  color: #800080;}\r\n"        \
    "\r\n"                          \
    "span.asm{\r\n"                 \
    "  color: #804000;}\r\n"        \
    "\r\n"

constexpr std::string_view kHtmlStartLatin1 = VORNIKEL_HTML_START("ISO-8859-1", "");
constexpr std::string_view kHtmlStartUtf8 = VORNIKEL_HTML_START("UTF-8", "");
constexpr std::string_view kHtmlStartLatin1Numbered = VORNIKEL_HTML_START("ISO-8859-1", VORNIKEL_HTML_NUMBER_STYLE);
constexpr std::string_view kHtmlStartUtf8Numbered = VORNIKEL_HTML_START("UTF-8", VORNIKEL_HTML_NUMBER_STYLE);
constexpr std::string_view kHtmlStartLatin1Pascal = VORNIKEL_HTML_START("ISO-8859-1", VORNIKEL_HTML_PASCAL_STYLES);
constexpr std::string_view kHtmlStartUtf8Pascal = VORNIKEL_HTML_START("UTF-8", VORNIKEL_HTML_PASCAL_STYLES);
constexpr std::string_view kHtmlStartLatin1PascalNumbered =
    VORNIKEL_HTML_START("ISO-8859-1", VORNIKEL_HTML_PASCAL_STYLES VORNIKEL_HTML_NUMBER_STYLE);
constexpr std::string_view kHtmlStartUtf8PascalNumbered =
    VORNIKEL_HTML_START("UTF-8", VORNIKEL_HTML_PASCAL_STYLES VORNIKEL_HTML_NUMBER_STYLE);
#undef VORNIKEL_HTML_PASCAL_STYLES
#undef VORNIKEL_HTML_NUMBER_STYLE
#undef VORNIKEL_HTML_START

constexpr std::string_view kHtmlStop = "\r\n\r\n</code></pre>\r\n</p>\r\n\r\n</body>\r\n</html>";

constexpr std::string_view kRtfStop = "\\par }";
constexpr Fragments kRtf{kRtfStart, kRtfStop, kRtfBoldOn, kRtfBoldOff, kRtfCommOn, kRtfCommOff, kRtfNewLine, {}, {}};
constexpr Fragments kHtmlLatin1{kHtmlStartLatin1, kHtmlStop, kHtmlBoldOn, kHtmlBoldOff, kHtmlCommOn, kHtmlCommOff,
                                kHtmlNewLine,     {},        {}};
constexpr Fragments kHtmlUtf8{kHtmlStartUtf8, kHtmlStop, kHtmlBoldOn, kHtmlBoldOff, kHtmlCommOn, kHtmlCommOff,
                              kHtmlNewLine,   {},        {}};

// A number is a plain grey run in RTF, a span of its own in HTML; after it the line starts plain.
constexpr std::string_view kRtfNumberOn = "\\plain\\f0\\fs18\\cf2 ";
constexpr std::string_view kHtmlNumberOn = "<span class=\"lineno\">";
constexpr Fragments kRtfNumbered{kRtfStartNumbered, kRtfStop,    kRtfBoldOn,   kRtfBoldOff, kRtfCommOn,
                                 kRtfCommOff,       kRtfNewLine, kRtfNumberOn, kRtfPlain};
constexpr Fragments kHtmlLatin1Numbered{kHtmlStartLatin1Numbered,
                                        kHtmlStop,
                                        kHtmlBoldOn,
                                        kHtmlBoldOff,
                                        kHtmlCommOn,
                                        kHtmlCommOff,
                                        kHtmlNewLine,
                                        kHtmlNumberOn,
                                        "</span>"};
constexpr Fragments kHtmlUtf8Numbered{kHtmlStartUtf8Numbered, kHtmlStop,    kHtmlBoldOn,   kHtmlBoldOff, kHtmlCommOn,
                                      kHtmlCommOff,           kHtmlNewLine, kHtmlNumberOn, "</span>"};

// The Pascal mode's documents: the classic fragments with a start that knows the further styles. The
// run writer (run_writer.h) brings the markup of each kind.
constexpr Fragments kRtfPascal{kRtfStartPascal, kRtfStop,    kRtfBoldOn, kRtfBoldOff, kRtfCommOn,
                               kRtfCommOff,     kRtfNewLine, {},         {}};
constexpr Fragments kRtfPascalNumbered{kRtfStartPascal, kRtfStop,    kRtfBoldOn,   kRtfBoldOff, kRtfCommOn,
                                       kRtfCommOff,     kRtfNewLine, kRtfNumberOn, kRtfPlain};
constexpr Fragments kHtmlLatin1Pascal{
    kHtmlStartLatin1Pascal, kHtmlStop, kHtmlBoldOn, kHtmlBoldOff, kHtmlCommOn, kHtmlCommOff, kHtmlNewLine, {}, {}};
constexpr Fragments kHtmlUtf8Pascal{
    kHtmlStartUtf8Pascal, kHtmlStop, kHtmlBoldOn, kHtmlBoldOff, kHtmlCommOn, kHtmlCommOff, kHtmlNewLine, {}, {}};
constexpr Fragments kHtmlLatin1PascalNumbered{kHtmlStartLatin1PascalNumbered,
                                              kHtmlStop,
                                              kHtmlBoldOn,
                                              kHtmlBoldOff,
                                              kHtmlCommOn,
                                              kHtmlCommOff,
                                              kHtmlNewLine,
                                              kHtmlNumberOn,
                                              "</span>"};
constexpr Fragments kHtmlUtf8PascalNumbered{kHtmlStartUtf8PascalNumbered,
                                            kHtmlStop,
                                            kHtmlBoldOn,
                                            kHtmlBoldOff,
                                            kHtmlCommOn,
                                            kHtmlCommOff,
                                            kHtmlNewLine,
                                            kHtmlNumberOn,
                                            "</span>"};

}  // namespace

const Fragments& ForDocument(const DocumentOptions& options, bool utf8) noexcept {
    const bool rtf = options.format == OutputFormat::kRtf;
    if (options.highlighting == Highlighting::kPascal) {
        if (rtf) return options.lineNumbers ? kRtfPascalNumbered : kRtfPascal;
        if (options.lineNumbers) return utf8 ? kHtmlUtf8PascalNumbered : kHtmlLatin1PascalNumbered;
        return utf8 ? kHtmlUtf8Pascal : kHtmlLatin1Pascal;
    }
    if (options.lineNumbers) {
        if (rtf) return kRtfNumbered;
        return utf8 ? kHtmlUtf8Numbered : kHtmlLatin1Numbered;
    }
    if (rtf) return kRtf;
    return utf8 ? kHtmlUtf8 : kHtmlLatin1;
}

namespace {

// The classic look of each run kind: words bold, comments blue italic as in the classic mode, the rest
// colours of their own (the document starts above know them).
constexpr RunMarkupTable kHtmlRuns = {{
    {{}, {}},
    {kHtmlBoldOn, kHtmlBoldOff},
    {kHtmlBoldOn, kHtmlBoldOff},
    {kHtmlCommOn, kHtmlCommOff},
    {kHtmlDirectiveOn, kHtmlSpanOff},
    {kHtmlStringOn, kHtmlSpanOff},
    {kHtmlNumberLiteralOn, kHtmlSpanOff},
    {kHtmlAsmOn, kHtmlSpanOff},
}};
constexpr RunMarkupTable kRtfRuns = {{
    {{}, {}},
    {kRtfBoldOn, kRtfBoldOff},
    {kRtfBoldOn, kRtfBoldOff},
    {kRtfCommOn, kRtfCommOff},
    {kRtfDirectiveOn, kRtfPlain},
    {kRtfStringOn, kRtfPlain},
    {kRtfNumberLiteralOn, kRtfPlain},
    {kRtfAsmOn, kRtfPlain},
}};

using look::KindLook;
using Kind = LookKind;

// The look kind of each run kind (directive words look like reserved words).
constexpr Kind kRunKindLook[kRunMarkups] = {Kind::kPlain,     Kind::kReserved, Kind::kReserved, Kind::kComment,
                                            Kind::kDirective, Kind::kString,   Kind::kNumber,   Kind::kAsm};

// RTF colour table slots: the classic documents' order (text, comment, line numbers, the Pascal kinds),
// then the reserved words'.
int RtfSlot(Kind k) {
    switch (k) {
        case Kind::kPlain: return 0;
        case Kind::kComment: return 1;
        case Kind::kLineNumber: return 2;
        case Kind::kDirective: return 3;
        case Kind::kString: return 4;
        case Kind::kNumber: return 5;
        case Kind::kAsm: return 6;
        case Kind::kReserved: return 7;
    }
    return 0;
}
constexpr Kind kSlotKinds[] = {Kind::kPlain,  Kind::kComment, Kind::kLineNumber, Kind::kDirective,
                               Kind::kString, Kind::kNumber,  Kind::kAsm,        Kind::kReserved};

// The half points as CSS points: "9pt", "10.5pt".
std::string CssPoints(int halfPoints) {
    return std::to_string(halfPoints / 2) + (halfPoints % 2 != 0 ? ".5" : "") + "pt";
}

// A rule of the style block; a kind with nothing of its own gets none.
std::string CssDeclarations(const KindLook& k) {
    std::string d;
    if (k.colour) d += "  color: " + look::HexColour(*k.colour) + ";\r\n";
    if (k.background) d += "  background-color: " + look::HexColour(*k.background) + ";\r\n";
    if (k.bold) d += "  font-weight: bold;\r\n";
    if (k.italic) d += "  font-style: italic;\r\n";
    if (k.underline) d += "  text-decoration: underline;\r\n";
    return d;
}
std::string CssRule(std::string_view selector, const std::string& declarations) {
    if (declarations.empty()) return {};
    return std::string(selector) + "{\r\n" + declarations + "}\r\n\r\n";
}

constexpr std::string_view kHtmlHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\r\n"
    "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
constexpr std::string_view kHtmlStyleStart =
    "\">\r\n"
    "<meta name=\"generator\" content=\"Vornikel by Tarvenko\">\r\n"
    "\r\n"
    "\r\n"
    "<style type=\"text/css\">\r\n";
constexpr std::string_view kHtmlStyleEnd =
    "</style>\r\n"
    "\r\n"
    "</HEAD>\r\n"
    "<BODY>\r\n"
    "\r\n"
    "<p>\r\n"
    "\r\n"
    "<pre><code>\r\n"
    "\r\n";

constexpr std::string_view kHtmlClass[] = {"plain",  "keyword", "comment", "directive",
                                           "string", "number",  "asm",     "lineno"};

// The places in the class-based document that fragments and inline styles change.
constexpr std::string_view kStyleOpen = "<style type=\"text/css\">\r\n";
constexpr std::string_view kStyleClose = "</style>\r\n";
constexpr std::string_view kBodyOpen = "<BODY>";
constexpr std::string_view kPreOpen = "<pre><code>";
constexpr std::string_view kPreClose = "</code></pre>";
constexpr std::string_view kClassTag = "<span class=\"";

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A rule of the style block, as the block writes them: "selector{ declaration; ... }".
struct CssRuleText {
    std::string_view selector;
    std::vector<std::string_view> declarations;
};
std::vector<CssRuleText> ParseRules(std::string_view css) {
    std::vector<CssRuleText> rules;
    for (std::size_t pos = 0;;) {
        const std::size_t open = css.find('{', pos);
        const std::size_t close = css.find('}', open);
        if (open == std::string_view::npos || close == std::string_view::npos) break;
        CssRuleText r{Trimmed(css.substr(pos, open - pos)), {}};
        std::string_view body = css.substr(open + 1, close - open - 1);
        while (!body.empty()) {
            const std::size_t semi = std::min(body.find(';'), body.size());
            if (const std::string_view d = Trimmed(body.substr(0, semi)); !d.empty()) r.declarations.push_back(d);
            body.remove_prefix(std::min(semi + 1, body.size()));
        }
        rules.push_back(std::move(r));
        pos = close + 1;
    }
    return rules;
}

// Declarations as the value of a style attribute: "color: blue; font-style: italic". The font name is
// the only quoted CSS string in them; IsSafeFontName keeps both quotes out of it, so its double quotes
// become single ones, and nothing else can end the attribute.
std::string InlineDeclarations(const std::vector<std::string_view>& declarations) {
    std::string value;
    for (const std::string_view d : declarations) {
        if (!value.empty()) value += "; ";
        for (const char c : d) {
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

}  // namespace

std::string_view DocumentMarkup::Keep(std::string s) {
    // The fast loops copy fragments padded to this size; the document's start and end are copied whole.
    return kept_.emplace_back(std::move(s));
}

DocumentMarkup::DocumentMarkup(const DocumentOptions& options, bool utf8, const look::Style& style)
    : fragments_(ForDocument(options, utf8)), runs_(options.format == OutputFormat::kRtf ? kRtfRuns : kHtmlRuns) {
    if (options.look != Look{}) Build(options, utf8, style);
    if (options.format == OutputFormat::kHtml) {
        const std::string_view start = fragments_.textStart;
        const std::size_t open = start.find(kStyleOpen);
        const std::size_t close = start.find(kStyleClose, open);
        if (open == std::string_view::npos || close == std::string_view::npos) {
            throw std::logic_error("HTML document start without its style block");
        }
        styleRules_ = start.substr(open + kStyleOpen.size(), close - open - kStyleOpen.size());
    }
    lineFragments_ = fragments_;
    lineRuns_ = runs_;
    if (options.format == OutputFormat::kHtml && (options.fragment || options.inlineCss)) ForWebPages(options);
}

void DocumentMarkup::ForWebPages(const DocumentOptions& options) {
    // Made from the class-based document, so that a fragment, an inline style and --css never differ
    // from the document's own rules.
    const std::string_view start = fragments_.textStart;
    const std::string_view stop = fragments_.textStop;
    const std::size_t pre = start.rfind(kPreOpen);
    const std::size_t preEnd = stop.find(kPreClose);
    if (pre == std::string_view::npos || preEnd == std::string_view::npos) {
        throw std::logic_error("HTML document without its <pre><code> block");
    }
    if (!options.inlineCss) {
        fragments_.textStart = kPreOpen;
        fragments_.textStop = kPreClose;
        return;
    }

    const std::vector<CssRuleText> rules = ParseRules(styleRules_);
    const auto declarationsOf = [&](std::string_view selector) -> const std::vector<std::string_view>* {
        for (const CssRuleText& r : rules) {
            if (r.selector == selector) return &r.declarations;
        }
        return nullptr;
    };
    // Each class's rule onto its spans; a class without one gets a bare span.
    for (std::size_t k = 1; k < std::size(kHtmlClass); ++k) {
        const std::vector<std::string_view>* d = declarationsOf("span." + std::string(kHtmlClass[k]));
        const std::string tag = d ? "<span style=\"" + InlineDeclarations(*d) + "\">" : std::string("<span>");
        inlineTags_.push_back({kHtmlClass[k], Keep(tag)});
    }
    const auto inlined = [&](std::string_view fragment) -> std::string_view {
        if (!fragment.starts_with(kClassTag)) return fragment;
        for (const InlineTag& t : inlineTags_) {
            if (fragment.substr(kClassTag.size()) == std::string(t.name) + "\">") return t.tag;
        }
        throw std::logic_error("markup of a class the style block does not know");
    };
    fragments_.boldOn = inlined(fragments_.boldOn);
    fragments_.commOn = inlined(fragments_.commOn);
    fragments_.numberOn = inlined(fragments_.numberOn);
    for (RunMarkup& r : runs_) r.on = inlined(r.on);

    // The block carries the font and size (the code rule) and the page's colours (the body rule) itself,
    // so that pasted anywhere it keeps its look; a colour of the code rule's own wins over the page's.
    static const std::vector<std::string_view> kNone;
    const std::vector<std::string_view>* code = declarationsOf("code");
    const std::vector<std::string_view>* body = declarationsOf("body");
    std::vector<std::string_view> block = code ? *code : kNone;
    const auto property = [](std::string_view d) { return Trimmed(d.substr(0, d.find(':'))); };
    for (const std::string_view d : body ? *body : kNone) {
        if (std::none_of(block.begin(), block.end(), [&](std::string_view b) { return property(b) == property(d); })) {
            block.push_back(d);
        }
    }
    // A line break right after <pre> is dropped by HTML readers: this one, so that the lines show as in
    // the class-based block (whose first line follows <code>), an empty first line included.
    const std::string preOpen =
        (block.empty() ? "<pre>" : "<pre style=\"" + InlineDeclarations(block) + "\">") + "\r\n";
    if (options.fragment) {
        fragments_.textStart = Keep(preOpen);
        fragments_.textStop = "</pre>";
        return;
    }
    // The whole document without its style block: the body and the block carry the rules instead.
    const std::size_t open = start.find(kStyleOpen);
    std::size_t close = start.find(kStyleClose, open) + kStyleClose.size();
    if (start.substr(close).starts_with("\r\n")) close += 2;  // the blank line after the block
    std::string head = std::string(start.substr(0, open)) + std::string(start.substr(close, pre - close));
    if (const std::size_t b = head.find(kBodyOpen); b != std::string::npos && body) {
        head.replace(b, kBodyOpen.size(), "<BODY style=\"" + InlineDeclarations(*body) + "\">");
    }
    fragments_.textStart = Keep(head + preOpen + std::string(start.substr(pre + kPreOpen.size())));
    fragments_.textStop =
        Keep(std::string(stop.substr(0, preEnd)) + "</pre>" + std::string(stop.substr(preEnd + kPreClose.size())));
}

void DocumentMarkup::InlineStyles(std::string_view lines, std::string& out) const {
    std::size_t from = 0;
    for (;;) {
        const std::size_t lt = lines.find('<', from);
        if (lt == std::string_view::npos) break;
        out.append(lines.substr(from, lt - from));
        from = lt + 1;
        const std::string_view rest = lines.substr(lt);
        if (!rest.starts_with(kClassTag)) {
            out += '<';
            continue;
        }
        const std::size_t quote = rest.find('"', kClassTag.size());
        const std::string_view name = rest.substr(kClassTag.size(), quote - kClassTag.size());
        const auto t =
            std::find_if(inlineTags_.begin(), inlineTags_.end(), [&](const InlineTag& i) { return i.name == name; });
        if (quote == std::string_view::npos || t == inlineTags_.end() || rest.substr(quote, 2) != "\">") {
            out += '<';
            continue;
        }
        out.append(t->tag);
        from = lt + quote + 2;
    }
    out.append(lines.substr(from));
}

void DocumentMarkup::Build(const DocumentOptions& options, bool utf8, const look::Style& given) {
    const bool rtf = options.format == OutputFormat::kRtf;
    const bool pascal = options.highlighting == Highlighting::kPascal;
    look::Style style = given;
    if (rtf) look::ForWhitePaper(style);
    const std::string font = options.look.font.empty() ? "Courier New" : options.look.font;
    const int halfPoints = options.look.halfPoints;
    // Checked before any run (CheckLook); here again, as the last place before the markup.
    if (!look::IsSafeFontName(font)) throw LookError(LookError::Kind::kBadFont, font);
    if (halfPoints < kLeastHalfPoints || halfPoints > kMostHalfPoints) {
        throw LookError(LookError::Kind::kBadSize, std::to_string(halfPoints));
    }

    std::array<std::string_view, look::kKinds> on{}, off{};
    std::string textStart;
    if (rtf) {
        const std::string fs = "\\plain\\f0\\fs" + std::to_string(halfPoints) + "\\cf";
        const auto attributes = [](const KindLook& k) {
            return std::string(k.bold ? "\\b" : "") + (k.italic ? "\\i" : "") + (k.underline ? "\\ul" : "");
        };
        const std::string plainAttributes = attributes(style[Kind::kPlain]);
        const std::string_view plain = Keep(fs + "0" + plainAttributes + " ");
        for (std::size_t k = 0; k < look::kKinds; ++k) {
            const auto kind = static_cast<Kind>(k);
            on[k] = kind == Kind::kPlain ? std::string_view{}
                                         : Keep(fs + std::to_string(RtfSlot(kind)) + attributes(style.kinds[k]) + " ");
            off[k] = kind == Kind::kPlain ? std::string_view{} : plain;
        }
        std::string colours;
        for (const Kind kind : kSlotKinds) {
            // A kind without a colour of its own has the text's (black where the text has none).
            const std::uint32_t c = style[kind].colour.value_or(style[Kind::kPlain].colour.value_or(0));
            colours += "\\red" + std::to_string(c >> 16) + "\\green" + std::to_string((c >> 8) & 0xff) + "\\blue" +
                       std::to_string(c & 0xff) + ";";
        }
        textStart = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern " + font + ";}}{\\colortbl" +
                    colours + "}\\deflang1043\\pard" + std::string(plain.substr(0, plain.size() - 1));
    } else {
        for (std::size_t k = 1; k < look::kKinds; ++k) {
            on[k] = Keep("<span class=\"" + std::string(kHtmlClass[k]) + "\">");
            off[k] = kHtmlSpanOff;
        }
        const KindLook& plain = style[Kind::kPlain];
        textStart = std::string(kHtmlHead) + (utf8 ? "UTF-8" : "ISO-8859-1") + std::string(kHtmlStyleStart);
        if (style.page || plain.colour) {
            std::string body = "body{\r\n";
            if (style.page) body += "  background-color: " + look::HexColour(*style.page) + ";\r\n";
            if (plain.colour) body += "  color: " + look::HexColour(*plain.colour) + ";\r\n";
            textStart += body + "}\r\n\r\n";
        }
        for (const Kind kind : {Kind::kReserved, Kind::kComment}) {
            textStart += CssRule("span." + std::string(kHtmlClass[static_cast<std::size_t>(kind)]),
                                 CssDeclarations(style[kind]));
        }
        if (pascal) {
            for (const Kind kind : {Kind::kDirective, Kind::kString, Kind::kNumber, Kind::kAsm}) {
                textStart += CssRule("span." + std::string(kHtmlClass[static_cast<std::size_t>(kind)]),
                                     CssDeclarations(style[kind]));
            }
        }
        if (options.lineNumbers) textStart += CssRule("span.lineno", CssDeclarations(style[Kind::kLineNumber]));
        // The font name is quoted: IsSafeFontName keeps quotes, backslashes and markup out of it.
        KindLook code = plain;
        code.colour.reset();
        const std::string codeRule =
            CssRule("code", "  font-family: \"" + font + "\", monospace;\r\n  font-size: " + CssPoints(halfPoints) +
                                ";\r\n  white-space: pre;\r\n" + CssDeclarations(code));
        textStart += codeRule + std::string(kHtmlStyleEnd);
    }

    const auto index = [](Kind k) { return static_cast<std::size_t>(k); };
    for (std::size_t r = 0; r < kRunMarkups; ++r) runs_[r] = {on[index(kRunKindLook[r])], off[index(kRunKindLook[r])]};
    fragments_.textStart = Keep(std::move(textStart));
    fragments_.boldOn = on[index(Kind::kReserved)];
    fragments_.boldOff = off[index(Kind::kReserved)];
    fragments_.commOn = on[index(Kind::kComment)];
    fragments_.commOff = off[index(Kind::kComment)];
    if (options.lineNumbers) {
        fragments_.numberOn = on[index(Kind::kLineNumber)];
        fragments_.numberOff = off[index(Kind::kLineNumber)];
    }
    // The bound the padded copies rely on: the longest is RTF's "\\plain\\f0\\fs144\\cf7\\b\\i\\ul ", 27 bytes.
    for (const std::string_view f : on) {
        if (f.size() > kFragmentMost) throw std::logic_error("markup fragment longer than its padding");
    }
    for (const std::string_view f : off) {
        if (f.size() > kFragmentMost) throw std::logic_error("markup fragment longer than its padding");
    }
}

void NumberPrefix::Build(std::size_t number, std::size_t width) {
    number_ = number;
    width_ = width;
    text_.assign(f_.commOff);
    text_ += f_.numberOn;
    digitsAt_ = text_.size();
    text_.append(width, ' ');
    for (std::size_t k = width; k-- > 0;) {
        text_[digitsAt_ + k] = static_cast<char>('0' + number % 10);
        number /= 10;
        if (number == 0) break;
    }
    text_ += ' ';
    text_ += f_.numberOff;
    plainSize_ = text_.size() - f_.commOff.size();
    text_ += f_.commOn;
}

}  // namespace vornikel::markup

namespace vornikel {

std::string StyleRulesOf(const DocumentOptions& options) {
    DocumentOptions html = options;
    html.format = OutputFormat::kHtml;
    html.fragment = html.inlineCss = false;
    const look::Style style = options.look != Look{} ? look::Resolve(options.look.style) : look::Style{};
    const markup::DocumentMarkup markup(html, false, style);
    return std::string(markup.styleRules());
}

}  // namespace vornikel
