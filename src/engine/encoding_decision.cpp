#include "encoding_decision.h"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byte_classes.h"
#include "io_error.h"
#include "line_splitter.h"
#include "platform.h"
#include "utf8.h"
#include "write_all.h"

namespace vornikel::detail {

namespace {

// Streaming UTF-8 check: carries an incomplete sequence across chunks.
class Utf8Validator {
public:
    // Feeds bytes; false as soon as they cannot be valid UTF-8.
    bool Feed(const unsigned char* p, std::size_t n) noexcept {
        std::size_t i = 0;
        while (i < n) {
            if (need_ == 0) {
                // ASCII in stretches: most of a source is ASCII. 32 bytes a step took this pass from
                // about 1.2% of a whole conversion (8 bytes a step) to 0.55%.
#if defined(__SSE2__)
                while (i + 32 <= n) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
                    if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
                    i += 32;
                }
#endif
                while (i + 8 <= n) {
                    std::uint64_t w;
                    std::memcpy(&w, p + i, 8);
                    if (w & 0x8080808080808080ull) break;
                    i += 8;
                }
                if (i == n) break;
                const unsigned char c = p[i++];
                if (c < 0x80) continue;
                sawMultibyte_ = true;
                const utf8::Lead lead = utf8::LeadOf(c);
                if (lead.more == 0) return false;
                need_ = static_cast<int>(lead.more);
                lo_ = lead.lo;
                hi_ = lead.hi;
            } else {
                const unsigned char c = p[i++];
                if (c < lo_ || c > hi_) return false;
                lo_ = 0x80;
                hi_ = 0xBF;
                --need_;
            }
        }
        return true;
    }
    bool Complete() const noexcept { return need_ == 0; }
    bool SawMultibyte() const noexcept { return sawMultibyte_; }

private:
    int need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
    bool sawMultibyte_ = false;
};

bool HasBom(const char* p, std::size_t n) noexcept {
    return n >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
           static_cast<unsigned char>(p[2]) == 0xBF;
}

// The first pass's two questions, answered piece by piece (pieces end before any byte 26): is the source
// UTF-8, when no byte-order mark says so, and how many lines will NextLine give.
class SourceScan {
public:
    SourceScan(bool checkUtf8, bool countLines) noexcept : checkUtf8_(checkUtf8), countLines_(countLines) {}

    bool WantsMore() const noexcept { return (checkUtf8_ && valid_) || countLines_; }
    void Feed(std::string_view piece) noexcept {
        if (checkUtf8_ && valid_)
            valid_ = validator_.Feed(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        if (countLines_) CountLines(piece);
    }
    bool Utf8() const noexcept { return checkUtf8_ && valid_ && validator_.Complete() && validator_.SawMultibyte(); }
    // A byte from 128 up was fed (when checking UTF-8).
    bool SawHighByte() const noexcept { return !valid_ || validator_.SawMultibyte(); }
    std::size_t Lines() const noexcept { return lines_ + (inLine_ ? 1 : 0); }

private:
    // The line ends as NextLine sees them: CR LF, CR or LF, and a last line without an end. A piece holds
    // no byte 26.
    void CountLines(std::string_view piece) noexcept {
        const char* p = piece.data();
        const std::size_t n = piece.size();
        for (std::size_t b = 0; b < n; b += 64) {
            const std::size_t len = std::min<std::size_t>(64, n - b);
            const StopMasks m = StopMasksOf(p + b, len);
            const std::uint64_t lfOfCrLf = m.lf & ((m.cr << 1) | (afterCr_ ? 1 : 0));
            lines_ += static_cast<std::size_t>(__builtin_popcountll(m.cr | (m.lf & ~lfOfCrLf)));
            const std::uint64_t last = std::uint64_t{1} << (len - 1);
            afterCr_ = (m.cr & last) != 0;
            inLine_ = (m.All() & last) == 0;
        }
    }

    Utf8Validator validator_;
    bool checkUtf8_;
    bool countLines_;
    bool valid_ = true;
    std::size_t lines_ = 0;
    bool inLine_ = false;   // bytes since the last line end
    bool afterCr_ = false;  // a following LF belongs to that line end
};

// The bytes before the first byte 26, which ends the source.
std::string_view UpToEndMark(std::string_view bytes) noexcept {
    return bytes.substr(0, bytes.find(static_cast<char>(kEndOfText)));
}

// Where the first byte from 128 up or byte 26 is in the `n` bytes at p, or n.
std::size_t FirstHighOrEndMark(const char* p, std::size_t n) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i eot = _mm_set1_epi8(static_cast<char>(kEndOfText));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // The top bit of each byte, and of each byte 26's comparison.
        const int hits = _mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, eot)));
        if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80 || c == kEndOfText) return i;
    }
    return n;
}

// Reads `in` on while `scan` wants more, feeding it each read up to any byte 26 and copying that to
// `copy` when there is one (-1: none; `copyDir` names it in errors). With `at`, a file is read from there
// with pread, which leaves its offset as it is. True when the input ended (its end, or byte 26, after
// which nothing is read) before the questions were answered.
bool ScanAhead(int in, SourceScan& scan, int copy, const std::string& name, const std::string& copyDir,
               platform::Offset* at = nullptr) {
    const PooledBuffer chunk = PooledBuffer::Take();
    bool ended = false;
    while (scan.WantsMore()) {
        const std::int64_t got =
            at != nullptr ? platform::ReadAt(in, chunk.Get(), kChunk, *at) : platform::Read(in, chunk.Get(), kChunk);
        if (got < 0) throw IoError(name, platform::LastError());
        if (at != nullptr) *at += got;
        if (got == 0) {
            ended = true;
            break;
        }
        const std::string_view part(chunk.Get(), static_cast<std::size_t>(got));
        const std::string_view partText = UpToEndMark(part);
        scan.Feed(partText);
        if (copy >= 0 && !WriteAll(copy, partText)) throw IoError(copyDir, platform::LastError());
        if (partText.size() < part.size()) {
            ended = true;
            break;
        }
    }
    return ended;
}

}  // namespace

EncodingDecision::Start EncodingDecision::DecideFirst(SourceInput& input, std::string_view first, int in, bool spool,
                                                      bool countLines, bool decideLate) {
    Start start;
    start.bom = HasBom(first.data(), first.size());
    const std::string_view afterBom = first.substr(start.bom ? 3 : 0);
    const std::string_view text = UpToEndMark(afterBom);
    SourceScan scan(!start.bom, countLines);
    scan.Feed(text);
    // The whole source (up to byte 26) is in the buffer when there is nothing more to read, or byte 26
    // is in it, or a file's first read fell short: no short read of a regular file before its end
    // happens on Linux.
    const bool whole = in < 0 || text.size() < afterBom.size() || first.size() < kChunk;
    oneBuffer_ = whole;
    if (!whole && decideLate && !countLines && !start.bom && !scan.SawHighByte()) {
        // ASCII so far: decided by the read that brings a byte from 128 up, if one does (DecideFrom). A
        // stream is read on as it comes; what that decision reads ahead of it is copied aside then.
        undecided_ = true;
        if (spool) input.ReadOnFrom(in);
    } else if (!whole && spool && !scan.WantsMore()) {
        // Decided by the first buffer: the rest of the stream is read as it comes.
        input.ReadOnFrom(in);
    } else if (!whole && scan.WantsMore()) {
        // The rest, until the questions are answered: scanned, copied when it cannot be read again, then
        // read again from the beginning. A stream is copied only that far and then read on where the
        // copying stopped.
        std::string tempDir;
        if (spool) tempDir = input.StartSpool(first);
        const bool ended = ScanAhead(in, scan, spool ? input.Fd() : -1, input.Name(), tempDir);
        if (spool && !ended) input.ReadOnFrom(in);
        input.Rewind();
        start.readAgain = true;
    }
    utf8_ = start.bom || scan.Utf8();
    lineCount_ = scan.Lines();
    return start;
}

void EncodingDecision::DecideFrom(SourceInput& input, std::string_view buffer) {
    const char* const data = buffer.data();
    const std::size_t end = buffer.size();
    const std::size_t at = FirstHighOrEndMark(data, end);
    if (at == end) return;  // ASCII still, or the end of the file (an ASCII file: 8-bit)
    undecided_ = false;
    if (static_cast<unsigned char>(data[at]) == kEndOfText) return;  // 8-bit: nothing after byte 26 counts
    // Everything before `at` is ASCII, so the check starts afresh there: in this buffer, then ahead from
    // where the next read will start: in a file with pread, which leaves that place as it is.
    SourceScan scan(true, false);
    const std::string_view rest = UpToEndMark(buffer.substr(at));
    scan.Feed(rest);
    if (rest.size() == end - at && scan.WantsMore()) {
        if (input.Fd() < 0) {
            // A stream: what is read ahead is copied aside, and read from there before the stream goes on
            // (SourceInput::Read), as when a stream decides first.
            const std::string tempDir = input.StartSpool({});
            if (ScanAhead(input.Stream(), scan, input.Fd(), input.Name(), tempDir)) {
                input.ReadOnFrom(-1);  // ended; not ours to close
            }
            input.RewindSpool(tempDir);
        } else {
            platform::Offset ahead = platform::Position(input.Fd());
            if (ahead < 0) throw IoError(input.Name(), platform::LastError());
            ScanAhead(input.Fd(), scan, -1, input.Name(), {}, &ahead);
        }
    }
    utf8_ = scan.Utf8();
}

}  // namespace vornikel::detail
