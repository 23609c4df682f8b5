// The writers of the Pascal scanner's runs (pascal_scanner.h): each run's text escaped for the format,
// inside the markup of its kind from a style table, as Pygments' formatters and KSyntaxHighlighting's
// themes do it. A new kind or a new look is a row in the table; the scanner never sees markup.
//
// Every run is closed where it ends, so each line's markup is complete: a comment that spans lines is
// opened and closed again on each, and a line number can stand before any line.
#pragma once

#include <span>

#include "output_buffer.h"
#include "pascal_scanner.h"

namespace vornikel::pascal {

class RunWriter final : public RunSink {
public:
    // Writes into `out`; `utf8` is the source's encoding (RTF writes its characters as Unicode escapes).
    RunWriter(bool rtf, bool utf8, OutputBuffer& out) noexcept;
    void Write(std::span<const Run> runs) override;

private:
    void (*write_)(std::span<const Run>, OutputBuffer&);
    OutputBuffer& out_;
};

}  // namespace vornikel::pascal
