// The source reader's line splitter (source_reader.h tells where lines end): it hands out the lines of
// the bytes it is shown, as views into them, and puts a line that crosses into the next buffer together.
// It finds the line ends 16 KiB at a time, with vector compares, as bits. When its bytes are used up it
// asks its Input for more (the reader shows it the next buffer), and tells it when byte 26 ends the
// source; it owns no bytes itself but the pieces of a line across two buffers. StopMasksOf, the line
// ends of a 64-byte block, also serves the line count of the encoding decision (encoding_decision.h),
// which must count the lines exactly as they are split here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byte_classes.h"

namespace vornikel::detail {

// Bit k of each: byte k of a block of the source is CR, LF or byte 26.
struct StopMasks {
    std::uint64_t cr = 0, lf = 0, eot = 0;
    std::uint64_t All() const noexcept { return cr | lf | eot; }
};

#if defined(__SSE2__)
// The 64 bytes to classify for the `len` bytes at p: a short block at the end of the filled part is
// classified from a zero-padded copy in `tail`, so nothing past it is read.
inline const char* WholeBlock(const char* p, std::size_t len, char (&tail)[64]) noexcept {
    if (len >= 64) return p;
    std::memset(tail, 0, sizeof tail);
    std::memcpy(tail, p, len);
    return tail;
}
#endif

// The masks of the `len` bytes at p (1 to 64).
inline StopMasks StopMasksOf(const char* p, std::size_t len) noexcept {
    StopMasks m;
#if defined(__SSE2__)
    alignas(16) char tail[64];
    p = WholeBlock(p, len, tail);
    const auto bits = [](__m128i x) { return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(x))}; };
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                  eot = _mm_set1_epi8(static_cast<char>(kEndOfText));
    for (std::size_t k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m.cr |= bits(_mm_cmpeq_epi8(v, cr)) << (16 * k);
        m.lf |= bits(_mm_cmpeq_epi8(v, lf)) << (16 * k);
        m.eot |= bits(_mm_cmpeq_epi8(v, eot)) << (16 * k);
    }
#else
    for (std::size_t k = 0; k < len; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        m.cr |= std::uint64_t{c == '\r'} << k;
        m.lf |= std::uint64_t{c == '\n'} << k;
        m.eot |= std::uint64_t{c == kEndOfText} << k;
    }
#endif
    return m;
}

class LineSplitter {
public:
    // Where more bytes come from: asked once the bytes shown are used up.
    class Input {
    public:
        // Shows the splitter the next bytes (Show); false at the end of the source.
        virtual bool More() = 0;
        // Byte 26 ended the source: nothing more is read.
        virtual void Stop() noexcept = 0;

    protected:
        ~Input() = default;
    };

    // The bytes to split next: [data, data + size), which stay valid until the next Show.
    void Show(const char* data, std::size_t size) noexcept {
        data_ = data;
        pos_ = 0;
        end_ = size;
        stopsFrom_ = stopsTo_ = 0;
    }
    // Steps over the first `n` bytes shown (a byte-order mark).
    void Skip(std::size_t n) noexcept { pos_ += n; }

    // SourceReader's NextLine, NextLines, NextText and EndAt, as it describes them.
    bool NextLine(std::string_view& line, Input& input);
    std::size_t NextLines(std::string_view* lines, std::size_t most, std::size_t mostBytes, Input& input);
    std::string_view NextText(std::size_t mostBytes);
    void EndAt(const char* at) noexcept { pos_ = end_ = static_cast<std::size_t>(at - data_); }

private:
    // Where the next line end or byte 26 is in [pos_, end_), or end_.
    std::size_t NextStop();
    // Steps over the LF that belongs to a CR which ended the last line given, where the buffer holds it.
    void SkipPendingLf() noexcept;
    // Finds the line stops of the buffer from `from` on, 16 KiB at most.
    void ClassifyStops(std::size_t from);
    // The stop bits from `from` on, classified when they are not yet: sets `w` to the word of stopBits_
    // that holds `from` and returns that word without the bits before it.
    std::uint64_t StopBitsFrom(std::size_t from, std::size_t& w);

    const char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string partial_;  // a line that crosses buffer refills
    bool partialPending_ = false;
    bool skipLf_ = false;  // the last line ended in CR: a following LF belongs to it
    // The line stops of the buffer, found 16 KiB at once: looking for each line's end by itself cost a
    // mispredicted branch per line, and a 64-byte block at a time a call per block.
    std::unique_ptr<std::uint64_t[]> stopBits_;  // bit k: byte stopsFrom_ + k ends a line or the source
    std::size_t stopsFrom_ = 0;                  // a multiple of 64
    std::size_t stopsTo_ = 0;                    // classified up to here, where a stop bit is set too
};

}  // namespace vornikel::detail
