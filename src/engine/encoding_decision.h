// The source reader's encoding decision (source_reader.h tells the rule): UTF-8 or 8-bit, from a
// byte-order mark or from whether the bytes from 128 up form valid UTF-8, and, in the same pass, the
// number of lines when it is wanted. It reads ahead through the SourceInput (source_input.h), which
// keeps a stream's bytes in its spool; the reader gives it the first buffer, or the one just read while
// the decision waits, and asks afterwards what was decided.
#pragma once

#include <cstddef>
#include <string_view>

#include "source_input.h"

namespace vornikel::detail {

class EncodingDecision {
public:
    // What the reader does next with its first buffer.
    struct Start {
        bool bom = false;        // it begins with a byte-order mark, to be stepped over
        bool readAgain = false;  // the input was read ahead and rewound: the first buffer is read again
    };

    // Decides from `first`, the source's first buffer, and when the source goes on past it, from the
    // rest of `in` (copied to the input's spool first when `spool`); counts the lines when `countLines`.
    // `decideLate`: a source whose first buffer is ASCII is left undecided.
    Start DecideFirst(SourceInput& input, std::string_view first, int in, bool spool, bool countLines, bool decideLate);
    // Left undecided: decides when `buffer`, just read, holds a byte from 128 up before any byte 26, from
    // that byte on, reading ahead in a file without moving its offset, or ahead in a stream into the spool,
    // which is read before the stream goes on.
    void DecideFrom(SourceInput& input, std::string_view buffer);

    bool Utf8() const noexcept { return utf8_; }
    bool Undecided() const noexcept { return undecided_; }
    // The whole source came with the first buffer.
    bool OneBuffer() const noexcept { return oneBuffer_; }
    std::size_t LineCount() const noexcept { return lineCount_; }

private:
    bool utf8_ = false;
    bool undecided_ = false;  // decided late: only ASCII read so far
    bool oneBuffer_ = false;
    std::size_t lineCount_ = 0;
};

}  // namespace vornikel::detail
