#include "markup.h"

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

}  // namespace vornikel::markup
