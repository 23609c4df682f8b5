// The Pascal scanner: one line of source in, the line as runs of (kind, text) out, as Free Pascal's
// compiler would read it. What carries from one line to the next (an open comment or multi-line string,
// an asm body, the mode, the little it knows of the context) is a small value, PascalState
// (pascal_state.h), which the caller keeps between lines as it keeps the classic highlighter's flags.
//
// The runs go to a RunSink in batches (run_writer.h turns them into RTF or HTML): the line's bytes in
// order, each exactly once, and no run empty. The scanner does not parse; it keeps just enough context to
// tell a directive word (`read` in a property, `overload` after a heading) from the same word used as a
// name (`Read(F)`). Inside, a lexer (pascal_scanner.cpp) reads the tokens and a declaration context
// (pascal_context.h) decides about the words; both look at the line through pascal_line.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "document_options.h"
#include "kinds.h"
#include "pascal_state.h"
#include "pascal_words.h"

namespace vornikel {

namespace pascal {

// RunKind: kinds.h
struct Run {
    RunKind kind;
    std::string_view text;
};

class RunSink {
public:
    virtual ~RunSink() = default;
    // The next runs of the current line, in order.
    virtual void Write(std::span<const Run> runs) = 0;
};

PascalState StartState(PascalDialect dialect) noexcept;

// Scans one line (without its line end) into `sink`, and updates `state` for the next line.
void ScanLine(std::string_view line, PascalState& state, RunSink& sink);

}  // namespace pascal
}  // namespace vornikel
