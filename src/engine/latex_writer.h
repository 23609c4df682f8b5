// LaTeX's format: runs of either reading (classic_reader.h, pascal_scanner.h) written as a listing
// for pdflatex or lualatex. The listing is an environment (VkListing, with the width of its line numbers
// as an optional argument) of lines (\VkL{...}), each kind's
// text in a macro of its own (\VkKeyword{...}, named in kinds.h), all defined by the preamble's
// definitions (what `--latex --css` prints), so that a document that holds fragments defines them once.
//
// Every character TeX treats specially, and the quotes and dashes it would join into ligatures, is
// written as a command that sets it as itself; the source's control bytes are shown visibly, as in the
// terminal. Tabs become spaces to every 8th column. A space is active in the listing: a fixed-width box
// after which the line may wrap; long stretches without a space may wrap after each character. Where a
// line wraps, a mark stands at its end and the rest goes on indented.
//
// A whole document sets the listing in Latin Modern Mono (which has bold and italic) through T1 with
// pdflatex, or in DejaVu Sans Mono through fontspec with lualatex; it tells which engine runs it. A
// source with a character pdflatex has no glyph for needs lualatex (NeedsUnicodeEngine).
#pragma once

#include <array>
#include <string>

#include "kinds.h"
#include "markup.h"
#include "output_buffer.h"
#include "pascal_scanner.h"

namespace vornikel::look {
struct Style;
}

namespace vornikel::latex {

struct LatexLook {
    std::array<std::string, kinds::kCount> on;  // "\VkKeyword{", or empty where the kind looks plain
    std::string definitions;                    // the preamble's definitions
    std::string start, stop;  // the document's frame around the listing's (empty and the listing's, for a fragment)
    std::string numberOn;     // "\VkLineNumber{"
    // The line numbers' markup (markup::NumberPrefix): numberOn and numberOff, the rest empty.
    markup::Fragments Numbers() const noexcept {
        markup::Fragments f{};
        f.numberOn = numberOn;
        f.numberOff = "}";
        return f;
    }
};
// `builtIn`: a built-in look. Throws LookError for a size CheckLook refuses.
LatexLook MakeLatexLook(const look::Style& style, const DocumentOptions& options, bool builtIn);

class LatexWriter final : public pascal::RunSink {
public:
    // `look` must outlive the writer; `utf8`: the source's encoding (else Windows-1252).
    LatexWriter(OutputBuffer& out, const LatexLook& look, bool utf8) noexcept;
    // `numberColumns`: the line numbers' width with their space, which wrapped lines are indented past.
    void Begin(std::size_t numberColumns);
    // Each line is an argument of \VkL.
    void BeginLine() {
        out_.Append("\\VkL{");
        column_ = stretch_ = 0;
    }
    void Write(std::span<const pascal::Run> runs) override;
    void EndLine() { out_.Append("}\n"); }
    void End() { out_.Append(look_.stop); }

    // Whether the source held a character that pdflatex cannot set with the document's fonts.
    bool NeedsUnicodeEngine() const noexcept { return needsUnicode_; }

private:
    // Write at p_, in room Write made.
    void Plain(std::string_view text);
    void Put(unsigned char c);
    void BreakAfterLongStretch();

    OutputBuffer& out_;
    const LatexLook& look_;
    std::array<const std::string*, pascal::kRunKinds> macros_;  // each run kind's opening
    char* p_ = nullptr;
    bool utf8_;
    std::size_t column_ = 0;
    std::size_t stretch_ = 0;  // characters since the last space
    bool needsUnicode_ = false;
};

}  // namespace vornikel::latex
