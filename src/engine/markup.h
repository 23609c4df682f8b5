// The two document formats: the seven markup fragments of each, as constants.
//
// The highlighter asks for the bold and comment fragments, the document writer for the start, line end
// and end. Nothing is ever formatted into a fragment; the variants are the HTML start of a UTF-8
// source, which declares that character set instead of ISO-8859-1, and the start of a document with line
// numbers, which adds their colour (grey) to the RTF colour table and their style to the HTML one.
// For web pages and mail, DocumentMarkup makes an HTML fragment (the <pre> block alone) and inline
// styles out of the class-based document, so that they never tell a look differently from it.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "document_options.h"

namespace vornikel::look {
struct Style;
}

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

// Every fragment the fast loops copy fits in this many bytes, so that they can copy it padded with one
// fixed-size copy (DocumentMarkup checks it where it builds them).
inline constexpr std::size_t kFragmentMost = 32;

// Before each line of a numbered document: its number, right-aligned in `width` digits, and a space, in
// the number's markup. An open comment is closed before it and opened again after it, so the number
// never shows as comment. Kept ready and counted up in place, so that a line's number is one copy:
// formatted anew for each line and written in pieces, the numbers cost a numbered run about a tenth
// more. A number wider than `width` (a file that grew while it was read) is written whole.
class NumberPrefix {
public:
    // `f` must outlive this.
    NumberPrefix(const Fragments& f, std::size_t width) : f_(f) { Build(0, width); }

    // The next line's number: 1 for the first line.
    std::string_view Next(bool inComment) {
        CountUp();
        const std::string_view all(text_);
        return inComment ? all : all.substr(f_.commOff.size(), plainSize_);
    }

private:
    void Build(std::size_t number, std::size_t width);
    void CountUp() {
        ++number_;
        for (std::size_t k = width_; k-- > 0;) {
            char& d = text_[digitsAt_ + k];
            if (d == ' ') {
                d = '1';
                return;
            }
            if (d != '9') {
                ++d;
                return;
            }
            d = '0';
        }
        Build(number_, width_ + 1);  // every digit was a 9
    }

    const Fragments& f_;
    // Comment off, number on, the digits, a space, number off, comment on.
    std::string text_;
    std::size_t number_ = 0;
    std::size_t width_ = 0;
    std::size_t digitsAt_ = 0;
    std::size_t plainSize_ = 0;  // from number on through number off
};

// The markup around a run of each kind the Pascal reading yields, in the order of its RunKind: plain,
// reserved, directive word, comment, compiler directive, string, number, asm body.
struct RunMarkup {
    std::string_view on, off;
};
inline constexpr std::size_t kRunMarkups = 8;
using RunMarkupTable = std::array<RunMarkup, kRunMarkups>;

// The markup of one document, built once per document: the classic constants for the default look,
// else made from the look's style (resolved from its name or theme file by the caller, so that a theme
// file is read once per engine, not per document). In RTF the style is taken as it reads on white.
class DocumentMarkup {
public:
    // `style` is the resolved style of options.look; it is not read for the default look.
    DocumentMarkup(const DocumentOptions& options, bool utf8, const look::Style& style);
    DocumentMarkup(const DocumentMarkup&) = delete;
    DocumentMarkup& operator=(const DocumentMarkup&) = delete;

    // The document's own markup: its start and end, and what the engine's one-at-a-time operations
    // (BoldOn, CommOn, ...) hand out.
    const Fragments& fragments() const noexcept { return fragments_; }
    const RunMarkupTable& runs() const noexcept { return runs_; }

    // What the fast loops write lines in. The same as above but with inline styles (HTML's inlineCss),
    // which are longer than the loops' padded copies: there the loops write the class markup, and
    // InlineStyles turns each line's into the inline markup afterwards. Source text never holds a '<'
    // of its own in HTML (it is escaped), so every tag in a line is markup.
    const Fragments& lineFragments() const noexcept { return lineFragments_; }
    const RunMarkupTable& lineRuns() const noexcept { return lineRuns_; }
    bool Inlined() const noexcept { return !inlineTags_.empty(); }
    // Appends `lines` to `out` with each class tag replaced by its inline form.
    void InlineStyles(std::string_view lines, std::string& out) const;

    // HTML: the rules of the document's style block (what --css prints); empty for RTF.
    std::string_view styleRules() const noexcept { return styleRules_; }

private:
    std::string_view Keep(std::string s);
    void Build(const DocumentOptions& options, bool utf8, const look::Style& style);
    // The frame and tags of a fragment or of inline styles, made from the class-based document.
    void ForWebPages(const DocumentOptions& options);

    Fragments fragments_;
    RunMarkupTable runs_;
    Fragments lineFragments_;
    RunMarkupTable lineRuns_;
    std::string_view styleRules_;
    // A class tag's name and the inline tag that replaces it.
    struct InlineTag {
        std::string_view name, tag;
    };
    std::vector<InlineTag> inlineTags_;
    std::deque<std::string> kept_;  // the built fragments' bytes; a deque never moves them
};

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
