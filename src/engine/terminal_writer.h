// The terminal's format: runs of either reading (classic_reader.h, pascal_scanner.h) written as UTF-8
// text with SGR escapes from the look, for `less -R` or a terminal. Each kind's escape is made once per
// document (TerminalLook); the writer switches only where the escape changes, and every line ends with
// a reset, so that each line stands alone in a pager's search or in grep.
//
// Nothing of the source reaches the terminal as a control: C0 controls show as ^X, DEL as ^?, the C1
// range (0x9B starts an escape on many terminals) and bytes that are no character as \xhh. Tabs are
// spaces up to the next stop, counted from the line's start (characters.h).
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

namespace vornikel::terminal {

// Each kind's SGR escape (empty: the terminal's own look), and the line numbers' markup.
struct TerminalLook {
    std::array<std::string, kinds::kCount> on;
    // The line numbers' markup (markup::NumberPrefix): numberOn and numberOff, the rest empty.
    markup::Fragments Numbers() const noexcept {
        markup::Fragments f{};
        f.numberOn = on[static_cast<std::size_t>(LookKind::kLineNumber)];
        if (!f.numberOn.empty()) f.numberOff = "\x1b[0m";
        return f;
    }
};
// `builtIn`: a built-in look, whose plain text keeps the terminal's colours.
TerminalLook MakeTerminalLook(const look::Style& style, AnsiColours colours, bool builtIn);

// What ends every line: a reset and a line feed.
inline constexpr std::string_view kLineEnd = "\x1b[0m\n";

class TerminalWriter final : public pascal::RunSink {
public:
    // `look` must outlive the writer; `utf8`: the source's encoding (else Windows-1252).
    TerminalWriter(OutputBuffer& out, const TerminalLook& look, bool utf8) noexcept;
    // The document's frame: the terminal's has none.
    void Begin(std::size_t /*numberColumns*/) {}
    void BeginLine() {}
    void End() {}
    void Write(std::span<const pascal::Run> runs) override;
    // Ends the line: a reset and a line feed.
    void EndLine();

private:
    OutputBuffer& out_;
    // Each run kind's escape, the same string for kinds that look alike, so that a switch is found by
    // comparing addresses.
    std::array<const std::string*, pascal::kRunKinds> escapes_;
    bool utf8_;
    const std::string* current_ = nullptr;  // the escape in force, none at a line's start
    std::size_t column_ = 0;
};

}  // namespace vornikel::terminal
