// The Pascal scanner: one line of source in, the line as runs of (kind, text) out, as Free Pascal's
// compiler would read it. What carries from one line to the next (an open comment or multi-line string,
// an asm body, the mode, the little it knows of the context) is a small value, PascalState, which the
// caller keeps between lines as it keeps the classic highlighter's flags.
//
// The runs go to a RunSink in batches (run_writer.h turns them into RTF or HTML): the line's bytes in
// order, each exactly once, and no run empty. The scanner does not parse; it keeps just enough context to
// tell a directive word (`read` in a property, `overload` after a heading) from the same word used as a
// name (`Read(F)`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "document_options.h"
#include "kinds.h"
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

// What carries from line to line. All zero but the mode at a document's start.
struct PascalState {
    Mode mode = Mode::kDelphi;
    std::uint8_t comment = 0;       // an open block comment: 0 none, 1 "{", 2 "(*"
    std::uint8_t commentDepth = 0;  // its nesting, where the mode nests comments
    bool directive = false;         // the open block is a compiler directive
    bool inAsm = false;             // inside an asm body
    std::uint8_t multiQuotes = 0;   // an open multi-line string: the count of apostrophes that close it
    // The context of declarations (pascal_scanner.cpp says what each holds).
    std::uint8_t context = 0;
    std::uint8_t bracketDepth = 0;
    std::uint8_t contextFlags = 0;
    std::uint8_t previous = 0;  // what the last token was
    std::uint8_t blockDepth = 0;
    bool typeSection = false;  // in a type section, where ^T is a pointer type
    std::uint64_t blocks = 0;  // the kinds of the open blocks, two bits each, innermost lowest
};

PascalState StartState(PascalDialect dialect) noexcept;

// Scans one line (without its line end) into `sink`, and updates `state` for the next line.
void ScanLine(std::string_view line, PascalState& state, RunSink& sink);

}  // namespace pascal
}  // namespace vornikel
