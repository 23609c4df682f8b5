#include "source_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io_error.h"
#include "text_test.h"
#include "utf8.h"

namespace vornikel {

namespace {

constexpr std::size_t kChunk = 1 << 18;
constexpr unsigned char kEndOfText = 26;

// Streaming UTF-8 check: carries an incomplete sequence across chunks.
class Utf8Validator {
public:
    // Feeds bytes; false as soon as they cannot be valid UTF-8.
    bool Feed(const unsigned char* p, std::size_t n) noexcept {
        std::size_t i = 0;
        while (i < n) {
            if (need_ == 0) {
                // Eight ASCII bytes at a time: most of a source is ASCII.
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

// Where the next line end or byte 26 is in p[from, to), or `to`.
inline std::size_t FindLineStop(const char* p, std::size_t from, std::size_t to) noexcept {
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time, within the buffer's filled part.
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eot = _mm_set1_epi8(static_cast<char>(kEndOfText));
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, eot));
        if (const int bits = _mm_movemask_epi8(hit); bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
    }
#endif
    for (; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '\n' || c == '\r' || c == kEndOfText) return i;
    }
    return to;
}

// Read buffers are kept for the next file on the same thread: a fresh buffer of this size per file is
// an mmap and a munmap, and in a multi-threaded run every munmap also interrupts the other cores.
thread_local std::vector<std::string> tSpareBuffers;

std::string TakeBuffer() {
    if (tSpareBuffers.empty()) return std::string(kChunk, '\0');
    std::string b = std::move(tSpareBuffers.back());
    tSpareBuffers.pop_back();
    return b;
}

void GiveBack(std::string&& b) noexcept {
    if (b.size() != kChunk || tSpareBuffers.size() >= 2) return;
    try {
        tSpareBuffers.push_back(std::move(b));
    } catch (...) {
        // Not kept: the next file allocates its own.
    }
}

ssize_t ReadSome(int fd, char* buf, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd, buf, n);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// True when the bytes up to the first byte 26 are valid UTF-8 with at least one non-ASCII character.
bool LooksLikeUtf8(std::string_view bytes) noexcept {
    const auto stop = bytes.find(static_cast<char>(kEndOfText));
    if (stop != std::string_view::npos) bytes = bytes.substr(0, stop);
    Utf8Validator v;
    return v.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) && v.Complete() &&
           v.SawMultibyte();
}

}  // namespace

SourceReader SourceReader::FromMemory(std::string_view bytes) {
    SourceReader r;
    r.data_ = bytes.data();
    r.end_ = bytes.size();
    r.finished_ = true;  // nothing more to read beyond these bytes
    r.DetectEncoding();
    return r;
}

bool SourceReader::Open(const std::string& name) {
    name_ = name;
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open; then regular files only.
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // O_NONBLOCK stays: it changes nothing for a regular file's reads.
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    storage_ = TakeBuffer();
    data_ = storage_.data();
    // The first buffer holds the text test's bytes, or all there is.
    do {
        const ssize_t got = ReadSome(fd_, storage_.data() + end_, storage_.size() - end_);
        if (got < 0) return false;
        if (got == 0) finished_ = true;
        end_ += static_cast<std::size_t>(got);
    } while (!finished_ && end_ < kTextTestBytes);
    return true;
}

SourceReader SourceReader::OpenFile(const std::string& name) {
    SourceReader r;
    if (!r.Open(name)) throw IoError(name, errno);
    r.DetectEncoding();
    return r;
}

std::optional<SourceReader> SourceReader::OpenText(const std::string& name) {
    std::optional<SourceReader> r(SourceReader{});
    if (!r->Open(name) || !IsTextSample(std::string_view(r->data_, std::min(r->end_, kTextTestBytes)))) {
        return std::nullopt;
    }
    r->DetectEncoding();
    return r;
}

SourceReader::SourceReader(SourceReader&& o) noexcept
    : fd_(o.fd_),
      name_(std::move(o.name_)),
      storage_(std::move(o.storage_)),
      data_(storage_.empty() ? o.data_ : storage_.data()),
      pos_(o.pos_),
      end_(o.end_),
      partial_(std::move(o.partial_)),
      partialPending_(o.partialPending_),
      skipLf_(o.skipLf_),
      finished_(o.finished_),
      utf8_(o.utf8_) {
    o.fd_ = -1;
}

SourceReader::~SourceReader() {
    if (fd_ >= 0) ::close(fd_);
    GiveBack(std::move(storage_));
}

bool SourceReader::Fill() {
    if (finished_) return false;
    const ssize_t got = ReadSome(fd_, storage_.data(), storage_.size());
    if (got < 0) throw IoError(name_, errno);
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    if (got == 0) finished_ = true;
    return got > 0;
}

void SourceReader::DetectEncoding() {
    if (HasBom(data_ + pos_, end_ - pos_)) {
        utf8_ = true;
        pos_ += 3;
        return;
    }
    const std::string_view first(data_ + pos_, end_ - pos_);
    const bool sawEnd = first.find(static_cast<char>(kEndOfText)) != std::string_view::npos;
    if (fd_ < 0 || sawEnd || end_ < storage_.size()) {
        // The whole source (up to byte 26) is in the buffer: no short read of a regular file before EOF
        // happens on Linux, so a partly filled first buffer is the whole file.
        utf8_ = LooksLikeUtf8(first);
        return;
    }
    // Larger than one buffer: validate the rest, then start over from the beginning.
    Utf8Validator v;
    bool valid = v.Feed(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    std::string chunk = TakeBuffer();
    while (valid) {
        const ssize_t got = ReadSome(fd_, chunk.data(), chunk.size());
        if (got < 0) throw IoError(name_, errno);
        if (got == 0) break;
        std::string_view part(chunk.data(), static_cast<std::size_t>(got));
        const auto stop = part.find(static_cast<char>(kEndOfText));
        if (stop != std::string_view::npos) part = part.substr(0, stop);
        valid = v.Feed(reinterpret_cast<const unsigned char*>(part.data()), part.size());
        if (stop != std::string_view::npos) break;
    }
    GiveBack(std::move(chunk));
    utf8_ = valid && v.Complete() && v.SawMultibyte();
    if (::lseek(fd_, 0, SEEK_SET) < 0) throw IoError(name_, errno);
    Fill();
}

bool SourceReader::NextLine(std::string_view& line) {
    if (partialPending_) {
        partial_.clear();
        partialPending_ = false;
    }
    bool inLine = false;  // some bytes of an unterminated line are held in partial_
    for (;;) {
        if (pos_ == end_) {
            if (fd_ < 0 || !Fill()) {
                finished_ = true;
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
        const std::size_t stop = FindLineStop(data_, pos_, end_);
        if (stop == end_) {
            partial_.append(data_ + pos_, end_ - pos_);
            inLine = true;
            pos_ = end_;
            continue;
        }
        const char c = data_[stop];
        std::string_view piece(data_ + pos_, stop - pos_);
        if (c == static_cast<char>(kEndOfText)) {
            // Nothing after byte 26 is read.
            if (fd_ >= 0) {
                ::close(fd_);
                fd_ = -1;
            }
            finished_ = true;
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

}  // namespace vornikel
