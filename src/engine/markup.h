// The markup of a document: its frame (start and end), the markup around each kind of text, its line
// end and its line numbers', built once per document by the writer of its format (markup_rtf.cpp,
// markup_html.cpp) from its options and look. The highlighter (line_highlighter.h) and the Pascal run
// writer (run_writer.h) copy the pieces around the runs, padded, with fixed-size copies; the document
// writer (parser_engine.cpp) writes the frame, the line ends and the numbers (NumberPrefix).
//
// The classic documents (the default look) come from the same writers in the classic style: nothing is
// ever formatted into them, and ForDocument keeps them, built once, for every format and choice.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "document_options.h"
#include "kinds.h"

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

// The classic document's markup for the format, line numbers and highlighting of `options` (its look,
// fragment and inline styles are not read); a UTF-8 source only changes the HTML document start.
const Fragments& ForDocument(const DocumentOptions& options, bool utf8 = false);

// The markup the fast loops copy with one fixed-size copy: every piece of the classes' markup and of
// RTF fits in kFragmentMost bytes. Inline styles (HTML's inlineCss) are longer: their documents are
// written by loops that copy kLongFragmentMost (DocumentMarkup::Long). DocumentMarkup checks both bounds
// where it builds the pieces.
inline constexpr std::size_t kFragmentMost = 32;
inline constexpr std::size_t kLongFragmentMost = 128;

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

// The markup around a run of each kind the Pascal reading yields, in the order of its RunKind.
struct RunMarkup {
    std::string_view on, off;
};
inline constexpr std::size_t kRunMarkups = pascal::kRunKinds;
using RunMarkupTable = std::array<RunMarkup, kRunMarkups>;

// The markup of one document, built once per document: the classic style for the default look, else the
// look's style (resolved from its name or theme file by the caller, so that a theme file is read once per
// engine, not per document). In RTF the style is taken as it reads on white.
class DocumentMarkup {
public:
    // `style` is the resolved style of options.look; it is not read for the default look. Throws
    // LookError for a font or size that CheckLook refuses.
    DocumentMarkup(const DocumentOptions& options, bool utf8, const look::Style& style);
    DocumentMarkup(const DocumentMarkup&) = delete;
    DocumentMarkup& operator=(const DocumentMarkup&) = delete;

    // The document's start and end, line end and the markup of the highlighter's kinds.
    const Fragments& fragments() const noexcept { return fragments_; }
    const RunMarkupTable& runs() const noexcept { return runs_; }
    // Whether a piece is longer than kFragmentMost (inline styles).
    bool Long() const noexcept { return long_; }
    // HTML: the rules of the document's style block (what --css prints), also where the document carries
    // them inline instead; empty for RTF.
    std::string_view styleRules() const noexcept { return styleRules_; }

    // What a format's writer fills in; its strings are kept here, where a deque never moves them.
    struct Parts {
        Fragments& fragments;
        RunMarkupTable& runs;
        std::string_view& styleRules;
        std::deque<std::string>& kept;
        std::string_view Keep(std::string s) { return kept.emplace_back(std::move(s)); }
    };

private:
    Fragments fragments_{};
    RunMarkupTable runs_{};
    std::string_view styleRules_;
    bool long_ = false;
    std::deque<std::string> kept_;
};

// The writers of each format (markup_rtf.cpp, markup_html.cpp). `classic`: the classic documents, in
// their own spelling (the style is then the classic one).
void WriteRtfMarkup(DocumentMarkup::Parts& parts, const DocumentOptions& options, const look::Style& style,
                    bool classic);
void WriteHtmlMarkup(DocumentMarkup::Parts& parts, const DocumentOptions& options, bool utf8, const look::Style& style,
                     bool classic);

// The line ends of the formats, which the highlighter's fixed-size copy must hold.
inline constexpr std::string_view kRtfNewLine = " \\par";
inline constexpr std::string_view kHtmlNewLine = "";

}  // namespace vornikel::markup
