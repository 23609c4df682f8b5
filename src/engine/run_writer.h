// The writers of the Pascal scanner's runs (pascal_scanner.h): each run's text escaped for the format,
// inside the markup of its kind from a style table, as Pygments' formatters and KSyntaxHighlighting's
// themes do it. A new kind or a new look is a row in the table; the scanner never sees markup.
//
// Every run is closed where it ends, so each line's markup is complete: a comment that spans lines is
// opened and closed again on each, and a line number can stand before any line.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "markup.h"
#include "output_buffer.h"
#include "pascal_scanner.h"

namespace vornikel::pascal {

// The style table padded for fixed-size copies: a call to memcpy per piece of markup cost more than the
// short runs it surrounds. Built once per document from its markup (markup::DocumentMarkup); `longMarkup`
// where a piece is longer than markup::kFragmentMost (inline styles), whose copies are of
// markup::kLongFragmentMost.
struct PaddedStyle {
    std::uint8_t onLen = 0, offLen = 0;  // first, beside the start of `on`: in one cache line with it
    std::array<char, markup::kLongFragmentMost> on{}, off{};
};
struct PaddedStyles {
    std::array<PaddedStyle, kRunKinds> kinds{};
    bool longMarkup = false;
    const PaddedStyle& operator[](RunKind k) const noexcept { return kinds[static_cast<std::size_t>(k)]; }
};
// Throws std::logic_error for markup longer than markup::kLongFragmentMost (DocumentMarkup never builds any).
PaddedStyles PadStyles(const markup::RunMarkupTable& table);

class RunWriter final : public RunSink {
public:
    // Writes into `out` in `styles`, which must outlive the writer; `utf8` is the source's encoding (RTF
    // writes its characters as Unicode escapes).
    RunWriter(OutputFormat format, bool utf8, OutputBuffer& out, const PaddedStyles& styles) noexcept;
    // In the classic look.
    RunWriter(OutputFormat format, bool utf8, OutputBuffer& out) noexcept;
    void Write(std::span<const Run> runs) override;

private:
    void (*write_)(std::span<const Run>, OutputBuffer&, const PaddedStyles&);
    OutputBuffer& out_;
    const PaddedStyles& styles_;
};

}  // namespace vornikel::pascal
