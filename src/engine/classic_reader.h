// The classic reading as runs: one line of source in, the line as runs of (kind, text) out, under the
// same rules as the classic highlighter (line_highlighter.h) and with the same flags carried between
// lines. The classic highlighter writes RTF and HTML itself, in one fused pass; the formats that have no
// such pass (the terminal's, LaTeX) take the classic reading from here, through the same run writers as
// the Pascal reading's runs (pascal_scanner.h).
//
// The runs hold the line's bytes in order, each exactly once, and none is empty. A reserved word is a
// run of its own together with the delimiter the highlighter puts inside its bold markup; a comment is
// one run from its opening to its closing (or to the line's end); everything else is plain. Fed to the
// HTML run writer, a line gives what the classic highlighter writes for it, except that a comment open
// at the line's start or end is opened or closed there too (tests/engine/classic_reader_test.cpp).
#pragma once

#include <array>
#include <string_view>

#include "line_highlighter.h"
#include "pascal_scanner.h"
#include "reserved_words.h"

namespace vornikel::classic {

// Reads lines as the classic highlighter does, one at a time. Kept for a whole document: its room for a
// line's runs is made once, which made a short line cost a fifth more when made anew for each.
class LineReader {
public:
    explicit LineReader(const ReservedWordIndex& index) noexcept : index_(index) {}
    // Reads one line (without its line end) into `sink` and updates `flags` for the next line: each line
    // starts outside strings and line comments.
    void Read(std::string_view line, detail::LexFlags& flags, pascal::RunSink& sink);

private:
    std::size_t BraceEnd(std::size_t from) const noexcept;
    std::size_t StarEnd(std::size_t from) const noexcept;
    void EndWord(std::size_t end, bool mayBeReserved);
    void FlushPlain(std::size_t to);
    void Add(pascal::RunKind kind, std::size_t from, std::size_t to);

    const ReservedWordIndex& index_;
    std::string_view s_;
    pascal::RunSink* sink_ = nullptr;
    std::size_t plainStart_ = 0, wordStart_ = 0, commentStart_ = 0;
    std::array<pascal::Run, 64> runs_{};
    std::size_t count_ = 0;
};

// One line by a reader of its own.
void ReadLine(std::string_view line, detail::LexFlags& flags, const ReservedWordIndex& index, pascal::RunSink& sink);

}  // namespace vornikel::classic
