#include "markup.h"

namespace vornikel::markup {
namespace {

constexpr std::string_view kRtfStart =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern Courier New;}}"
    "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\\deflang1043\\pard\\plain\\f0\\fs18\\cf0";
static_assert(kRtfStart.size() == 161);

#define VORNIKEL_HTML_START(charset)                                   \
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\r\n"          \
    "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n"                   \
    "<html>\r\n"                                                       \
    "<head>\r\n"                                                       \
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" charset "\">\r\n" \
    "<meta name=\"generator\" content=\"Vornikel by Tarvenko\">\r\n"   \
    "\r\n"                                                             \
    "\r\n"                                                             \
    "<style type=\"text/css\">\r\n"                                    \
    "span.comment{\r\n"                                                \
    "  color: blue;\r\n"                                               \
    "  font-style: italic;}\r\n"                                       \
    "\r\n"                                                             \
    "code{\r\n"                                                        \
    "  font-family: monospace;\r\n"                                    \
    "  white-space: pre;}\r\n"                                         \
    "</style>\r\n"                                                     \
    "\r\n"                                                             \
    "</HEAD>\r\n"                                                      \
    "<BODY>\r\n"                                                       \
    "\r\n"                                                             \
    "<p>\r\n"                                                          \
    "\r\n"                                                             \
    "<pre><code>\r\n"                                                  \
    "\r\n"

constexpr std::string_view kHtmlStartLatin1 = VORNIKEL_HTML_START("ISO-8859-1");
constexpr std::string_view kHtmlStartUtf8 = VORNIKEL_HTML_START("UTF-8");
#undef VORNIKEL_HTML_START

constexpr std::string_view kHtmlStop = "\r\n\r\n</code></pre>\r\n</p>\r\n\r\n</body>\r\n</html>";

constexpr Fragments kRtf{kRtfStart, "\\par }", kRtfBoldOn, kRtfBoldOff, kRtfCommOn, kRtfCommOff, kRtfNewLine};
constexpr Fragments kHtmlLatin1{kHtmlStartLatin1, kHtmlStop, kHtmlBoldOn, kHtmlBoldOff, kHtmlCommOn, kHtmlCommOff, kHtmlNewLine};
constexpr Fragments kHtmlUtf8{kHtmlStartUtf8, kHtmlStop, kHtmlBoldOn, kHtmlBoldOff, kHtmlCommOn, kHtmlCommOff, kHtmlNewLine};

}  // namespace

const Fragments& ForFormat(bool rtf, bool utf8) noexcept {
    if (rtf) return kRtf;
    return utf8 ? kHtmlUtf8 : kHtmlLatin1;
}

}  // namespace vornikel::markup
