// The two document formats: the seven markup fragments of each, as constants.
//
// The highlighter asks for the bold and comment fragments, the document writer for the start, line end
// and end. Nothing is ever formatted into a fragment; the variants are the HTML start of a UTF-8
// source, which declares that character set instead of ISO-8859-1, and the start of a document with line
// numbers, which adds their colour (grey) to the RTF colour table and their style to the HTML one.
#pragma once

#include <string_view>

#include "document_options.h"

namespace vornikel::markup {

struct Fragments {
    std::string_view textStart;
    std::string_view textStop;
    std::string_view boldOn;
    std::string_view boldOff;
    std::string_view commOn;
    std::string_view commOff;
    std::string_view newLine;
    // Around a line's number; empty in the documents without numbers.
    std::string_view numberOn;
    std::string_view numberOff;
};

// Fragments for a document; a UTF-8 source only changes the HTML document start, line numbers the start
// and the number fragments.
const Fragments& ForDocument(const DocumentOptions& options, bool utf8 = false) noexcept;

// The fragments written within and after lines, here as well so that the highlighter and the document
// writer know their sizes when they are compiled.
inline constexpr std::string_view kRtfPlain = "\\plain\\f0\\fs18\\cf0 ";
inline constexpr std::string_view kRtfBoldOn = "\\plain\\f0\\fs18\\cf0\\b ";
inline constexpr std::string_view kRtfBoldOff = kRtfPlain;
inline constexpr std::string_view kRtfCommOn = "\\plain\\f0\\fs18\\cf1\\i ";
inline constexpr std::string_view kRtfCommOff = kRtfPlain;
inline constexpr std::string_view kHtmlBoldOn = "<b>";
inline constexpr std::string_view kHtmlBoldOff = "</b>";
inline constexpr std::string_view kHtmlCommOn = "<span class=\"comment\">";
inline constexpr std::string_view kHtmlCommOff = "</span>";
inline constexpr std::string_view kRtfNewLine = " \\par";
inline constexpr std::string_view kHtmlNewLine = "";

// The Pascal mode's further kinds: RTF colours 3 to 6 of its colour table, HTML classes of its style block.
inline constexpr std::string_view kRtfDirectiveOn = "\\plain\\f0\\fs18\\cf3 ";
inline constexpr std::string_view kRtfStringOn = "\\plain\\f0\\fs18\\cf4 ";
inline constexpr std::string_view kRtfNumberLiteralOn = "\\plain\\f0\\fs18\\cf5 ";
inline constexpr std::string_view kRtfAsmOn = "\\plain\\f0\\fs18\\cf6 ";
inline constexpr std::string_view kHtmlDirectiveOn = "<span class=\"directive\">";
inline constexpr std::string_view kHtmlStringOn = "<span class=\"string\">";
inline constexpr std::string_view kHtmlNumberLiteralOn = "<span class=\"number\">";
inline constexpr std::string_view kHtmlAsmOn = "<span class=\"asm\">";
inline constexpr std::string_view kHtmlSpanOff = "</span>";

}  // namespace vornikel::markup
