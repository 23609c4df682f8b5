#include "line_splitter.h"

#include <algorithm>
#include <cstring>

#include "platform.h"

namespace vornikel::detail {

namespace {

// The line stops are classified this much at a time: many lines a call, and little ahead of the lines
// asked for when a document's highlighter finds most line ends itself (NextText).
constexpr std::size_t kStopSpan = 1 << 14;

// The same as one mask: any of the three.
inline std::uint64_t LineStopMask(const char* p, std::size_t len) noexcept {
#if defined(__SSE2__)
    alignas(16) char tail[64];
    p = WholeBlock(p, len, tail);
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                  eot = _mm_set1_epi8(static_cast<char>(kEndOfText));
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, eot));
        mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(hit))} << (16 * k);
    }
    return mask;
#else
    return StopMasksOf(p, len).All();
#endif
}

}  // namespace

void LineSplitter::ClassifyStops(std::size_t from) {
    // And the one that may hold only the end's bit, and one after it that NextLines reads and ignores.
    constexpr std::size_t kWords = kStopSpan / 64 + 2;
    if (!stopBits_) stopBits_ = std::make_unique<std::uint64_t[]>(kWords);
    stopsFrom_ = from & ~std::size_t{63};
    stopsTo_ = std::min(end_, stopsFrom_ + kStopSpan);
    const std::size_t n = stopsTo_ - stopsFrom_;
    const char* const p = data_ + stopsFrom_;
    for (std::size_t b = 0; b < n; b += 64) stopBits_[b / 64] = LineStopMask(p + b, std::min<std::size_t>(64, n - b));
    // A stop at stopsTo_, so that every search ends: the bits after the last byte are clear.
    if (n % 64 == 0) stopBits_[n / 64] = 0;
    stopBits_[n / 64] |= std::uint64_t{1} << (n % 64);
}

inline std::uint64_t LineSplitter::StopBitsFrom(std::size_t from, std::size_t& w) {
    if (from < stopsFrom_ || from >= stopsTo_) ClassifyStops(from);
    const std::size_t at = from - stopsFrom_;
    w = at / 64;
    return stopBits_[w] & (~std::uint64_t{0} << (at % 64));
}

// Only the lines NextLines leaves to NextLine come here: one that goes on past the read buffer, byte 26,
// the end of a stretch of a source in memory. So a plain search serves.
inline std::size_t LineSplitter::NextStop() {
    std::size_t from = pos_;
    for (;;) {
        std::size_t w;
        std::uint64_t m = StopBitsFrom(from, w);
        while (m == 0) m = stopBits_[++w];  // ends at the stop bit set at stopsTo_
        const std::size_t stop = stopsFrom_ + w * 64 + static_cast<std::size_t>(__builtin_ctzll(m));
        if (stop < stopsTo_ || stopsTo_ >= end_) return std::min(stop, end_);
        from = stopsTo_;  // classified only part of the buffer (a source in memory): on from there
    }
}

bool LineSplitter::NextLine(std::string_view& line, Input& input) {
    if (partialPending_) {
        partial_.clear();
        partialPending_ = false;
    }
    bool inLine = false;  // some bytes of an unterminated line are held in partial_
    for (;;) {
        if (pos_ == end_) {
            if (!input.More()) {
                pos_ = end_;
                if (!inLine) return false;
                line = partial_;
                partialPending_ = true;
                return true;
            }
        }
        if (skipLf_) {
            skipLf_ = false;
            if (data_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        const std::size_t stop = NextStop();
        if (stop == end_) {
            partial_.append(data_ + pos_, end_ - pos_);
            inLine = true;
            pos_ = end_;
            continue;
        }
        const char c = data_[stop];
        std::string_view piece(data_ + pos_, stop - pos_);
        if (c == static_cast<char>(kEndOfText)) {
            input.Stop();  // nothing after byte 26 is read
            pos_ = end_ = stop;
            if (!inLine && piece.empty()) return false;
        } else {
            pos_ = stop + 1;
            skipLf_ = (c == '\r');
        }
        if (inLine) {
            partial_.append(piece);
            line = partial_;
            partialPending_ = true;
        } else {
            line = piece;
        }
        return true;
    }
}

inline void LineSplitter::SkipPendingLf() noexcept {
    if (skipLf_ && pos_ < end_) {
        skipLf_ = false;
        if (data_[pos_] == '\n') ++pos_;
    }
}

std::size_t LineSplitter::NextLines(std::string_view* lines, std::size_t most, std::size_t mostBytes, Input& input) {
    std::size_t n = 0;
    std::size_t bytes = 0;
    SkipPendingLf();
    // Only what NextLine would do without reading, assembling or ending, so no view handed out is touched.
    // The stop bits are walked one after another: each line's end then no longer waits for the last one's,
    // as it did when each line's search started again from its start.
    if (!partialPending_ && pos_ < end_ && !skipLf_) {
        std::size_t w;
        std::uint64_t m = StopBitsFrom(pos_, w);
        for (;;) {
            // The next word when this one is used up, chosen without a branch: with lines of 36 bytes on
            // average, whether a line's end is in the next word follows no pattern.
            const std::uint64_t useNext = m == 0 ? 1 : 0;
            m |= stopBits_[w + 1] & (0 - useNext);
            w += useNext;
            while (m == 0) m = stopBits_[++w];  // a longer line; ends at the stop bit set at stopsTo_
            const std::size_t stop = stopsFrom_ + w * 64 + static_cast<std::size_t>(__builtin_ctzll(m));
            m &= m - 1;
            if (stop >= stopsTo_) break;  // the line goes on past the buffer, or past what is classified
            if (stop < pos_) continue;    // the LF of a CR LF, taken with its CR
            const char c = data_[stop];
            if (c == static_cast<char>(kEndOfText)) break;
            lines[n++] = std::string_view(data_ + pos_, stop - pos_);
            bytes += stop - pos_;
            pos_ = stop + 1;
            if (c == '\r') {
                if (pos_ == end_) {
                    skipLf_ = true;  // the LF may be the next read's first byte
                    break;
                }
                if (data_[pos_] == '\n') ++pos_;
            }
            if (n == most || bytes >= mostBytes || pos_ == end_) break;
        }
    }
    if (n == 0 && NextLine(lines[0], input)) n = 1;
    return n;
}

std::string_view LineSplitter::NextText(std::size_t mostBytes) {
    SkipPendingLf();
    if (partialPending_ || skipLf_ || pos_ >= end_) return {};
    // The last line end before the limit: the last LF, then a CR after it (a lone CR, or a CR LF whose
    // LF lies past the limit), each found by glibc's vector search. A line longer than the limit is
    // searched for in vain before NextLines takes it; byte by byte, that search cost 7% of a run on a file
    // of 5 KB lines.
    const char* const from = data_ + pos_;
    const std::size_t span = std::min(end_, pos_ + mostBytes) - pos_;
    const auto* lf = platform::FindLast(from, '\n', span);
    const std::size_t afterLf = lf != nullptr ? static_cast<std::size_t>(lf - from) + 1 : 0;
    const auto* cr = platform::FindLast(from + afterLf, '\r', span - afterLf);
    std::size_t cut = pos_ + (cr != nullptr ? static_cast<std::size_t>(cr - from) + 1 : afterLf);
    if (cut == pos_) return {};
    if (data_[cut - 1] == '\r') {
        if (cut == end_) {
            skipLf_ = true;  // the LF may be the next read's first byte
        } else if (data_[cut] == '\n') {
            ++cut;
        }
    }
    const std::string_view text(data_ + pos_, cut - pos_);
    pos_ = cut;
    return text;
}

}  // namespace vornikel::detail
