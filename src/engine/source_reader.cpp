#include "source_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byte_classes.h"
#include "io_error.h"
#include "safe_file.h"
#include "text_test.h"
#include "utf8.h"

namespace vornikel {

namespace {

constexpr std::size_t kChunk = 1 << 18;
// The line stops are classified this much at a time: many lines a call, and little ahead of the lines
// asked for when a document's highlighter finds most line ends itself (NextText).
constexpr std::size_t kStopSpan = 1 << 14;
using detail::kEndOfText;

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

// Read buffers start on a page. read() copies from the page cache, whose pages hold the file from
// offsets that are multiples of the page size. A buffer a few bytes past a page start, where malloc puts
// blocks this large, has the copy's destination 1 to 31 bytes ahead of its source within a page, and the
// processor's string copy, which the kernel uses, then runs several times slower on some processors:
// on an AMD EPYC, reading 26 MB took 19.8 ms into such a buffer and 5.6 ms into one on a page start.
constexpr std::size_t kPageBytes = 4096;

// Read buffers are kept for the next file on the same thread: a fresh buffer of this size per file is
// an mmap and a munmap, and in a multi-threaded run every munmap also interrupts the other cores.
// Never zero-filled: read() fills what is used.
thread_local std::vector<detail::ReadBuffer> tSpareBuffers;

detail::ReadBuffer TakeBuffer() {
    if (tSpareBuffers.empty()) {
        return detail::ReadBuffer(static_cast<char*>(::operator new[](kChunk, std::align_val_t{kPageBytes})));
    }
    detail::ReadBuffer b = std::move(tSpareBuffers.back());
    tSpareBuffers.pop_back();
    return b;
}

void GiveBack(detail::ReadBuffer&& b) noexcept {
    if (!b || tSpareBuffers.size() >= 2) return;
    try {
        tSpareBuffers.push_back(std::move(b));
    } catch (...) {
        // Not kept: the next file allocates its own.
    }
}

ssize_t ReadSome(int fd, char* buf, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd, buf, n);
        if (got >= 0) return got;
        if (errno == EAGAIN) {
            // Standard input left non-blocking by whoever started us: wait for it instead.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
        } else if (errno != EINTR) {
            return got;
        }
    }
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

std::string TemporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// A temporary file no other process can see or leave behind: unnamed where the file system allows it,
// else named and unlinked at once.
int CreateSpool(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = dir + "/.vornikel-stdin-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw IoError(dir, errno);
    ::unlink(name.c_str());
    return fd;
}

// Reads `in` on while `scan` wants more, feeding it each read up to any byte 26 and copying that to
// `copy` when there is one (-1: none; `copyDir` names it in errors). With `at`, a file is read from there
// with pread, which leaves its offset as it is. True when the input ended (its end, or byte 26, after
// which nothing is read) before the questions were answered.
bool ScanAhead(int in, SourceScan& scan, int copy, const std::string& name, const std::string& copyDir,
               off_t* at = nullptr) {
    detail::ReadBuffer chunk = TakeBuffer();
    bool ended = false;
    while (scan.WantsMore()) {
        const ssize_t got = at != nullptr ? ::pread(in, chunk.get(), kChunk, *at) : ReadSome(in, chunk.get(), kChunk);
        if (got < 0 && at != nullptr && errno == EINTR) continue;
        if (got < 0) throw IoError(name, errno);
        if (at != nullptr) *at += got;
        if (got == 0) {
            ended = true;
            break;
        }
        const std::string_view part(chunk.get(), static_cast<std::size_t>(got));
        const std::string_view partText = UpToEndMark(part);
        scan.Feed(partText);
        if (copy >= 0 && !WriteAll(copy, partText)) throw IoError(copyDir, errno);
        if (partText.size() < part.size()) {
            ended = true;
            break;
        }
    }
    GiveBack(std::move(chunk));
    return ended;
}

}  // namespace

void detail::PageAlignedDelete::operator()(char* p) const noexcept {
    ::operator delete[](p, std::align_val_t{kPageBytes});
}

SourceReader SourceReader::FromMemory(std::string_view bytes, bool countLines) {
    SourceReader r;
    r.data_ = bytes.data();
    r.end_ = bytes.size();
    r.finished_ = true;  // nothing more to read beyond these bytes
    r.DetectEncoding(-1, false, countLines);
    return r;
}

bool SourceReader::Open(const std::string& name, std::size_t most) {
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
    // The first buffer holds the text test's bytes, or all there is.
    return ReadFirst(fd_, kTextTestBytes, most);
}

bool SourceReader::ReadFirst(int fd, std::size_t enough, std::size_t most) {
    storage_ = TakeBuffer();
    data_ = storage_.get();
    most = std::min(most, kChunk);
    do {
        const ssize_t got = ReadSome(fd, storage_.get() + end_, most - end_);
        if (got < 0) return false;
        if (got == 0) finished_ = true;
        end_ += static_cast<std::size_t>(got);
    } while (!finished_ && end_ < enough);
    return true;
}

bool SourceReader::FirstBufferIsText() const noexcept {
    return IsTextSample(std::string_view(data_, std::min(end_, kTextTestBytes)));
}

SourceReader SourceReader::OpenFile(const std::string& name, bool countLines, bool decideLate) {
    SourceReader r;
    if (!r.Open(name)) throw IoError(name, errno);
    r.DetectEncoding(r.fd_, false, countLines, decideLate);
    return r;
}

bool SourceReader::FirstBytesAreText(const std::string& name) noexcept {
    try {
        SourceReader r;
        return r.Open(name, kTextTestBytes) && r.FirstBufferIsText();
    } catch (...) {  // no memory for the buffer: not to be converted either
        return false;
    }
}

std::optional<int> SourceReader::StartText(const std::string& name, int fd) {
    if (fd < 0) {
        if (!Open(name) || !FirstBufferIsText()) return std::nullopt;
        return fd_;
    }
    name_ = name;
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw IoError(name, errno);
    if (S_ISREG(st.st_mode)) {
        // Redirected from a file: read it in place, from where the descriptor stands, through a copy of
        // the descriptor that the reader may close.
        fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) throw IoError(name, errno);
        start_ = ::lseek(fd_, 0, SEEK_CUR);
        if (start_ < 0 || !ReadFirst(fd_, kTextTestBytes)) throw IoError(name, errno);
        if (!FirstBufferIsText()) return std::nullopt;
        return fd_;
    }
    // A pipe, terminal or socket: a whole buffer first, so that a short stream stays in memory.
    if (S_ISFIFO(st.st_mode)) {
        // A pipe as large as the read buffer, where the system allows it: the default 64 KiB took four
        // reads and as many wake-ups of the writer per buffer. Left as it is when refused.
        ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kChunk));
    }
    if (!ReadFirst(fd, kChunk)) throw IoError(name, errno);
    if (!FirstBufferIsText()) return std::nullopt;
    return finished_ ? -1 : fd;
}

std::optional<SourceReader> SourceReader::OpenText(const std::string& name, bool countLines, bool decideLate) {
    std::optional<SourceReader> r(SourceReader{});
    if (!r->StartText(name, -1)) return std::nullopt;
    r->DetectEncoding(r->fd_, false, countLines, decideLate);
    return r;
}

std::optional<SourceReader> SourceReader::ReadText(int fd, const std::string& name, bool countLines, bool decideLate) {
    std::optional<SourceReader> r(SourceReader{});
    const std::optional<int> rest = r->StartText(name, fd);
    if (!rest) return std::nullopt;
    // A stream cannot be read twice: it is copied while the encoding is decided.
    r->DetectEncoding(*rest, *rest != r->fd_, countLines, decideLate);
    return r;
}

std::optional<std::string> SourceReader::ReadWholeIfText(const std::string& name, int fd) {
    SourceReader r;
    const std::optional<int> rest = r.StartText(name, fd);
    if (!rest) return std::nullopt;
    std::string bytes(r.data_, r.end_);
    if (*rest >= 0 && !r.finished_) {
        for (;;) {
            const std::size_t had = bytes.size();
            bytes.resize(had + kChunk);
            const ssize_t got = ReadSome(*rest, bytes.data() + had, kChunk);
            if (got < 0) throw IoError(name, errno);
            bytes.resize(had + static_cast<std::size_t>(got));
            if (got == 0) break;
        }
    }
    return bytes;
}

SourceReader::SourceReader(SourceReader&& o) noexcept
    : fd_(o.fd_),
      start_(o.start_),
      name_(std::move(o.name_)),
      storage_(std::move(o.storage_)),
      data_(storage_ ? storage_.get() : o.data_),
      pos_(o.pos_),
      end_(o.end_),
      partial_(std::move(o.partial_)),
      partialPending_(o.partialPending_),
      skipLf_(o.skipLf_),
      finished_(o.finished_),
      utf8_(o.utf8_),
      undecided_(o.undecided_),
      oneBuffer_(o.oneBuffer_),
      lineCount_(o.lineCount_),
      stopBits_(std::move(o.stopBits_)),
      stopsFrom_(o.stopsFrom_),
      stopsTo_(o.stopsTo_),
      stream_(o.stream_) {
    o.fd_ = -1;
}

SourceReader::~SourceReader() {
    if (fd_ >= 0) ::close(fd_);
    GiveBack(std::move(storage_));
}

bool SourceReader::Fill() {
    if (finished_) return false;
    for (;;) {
        const int from = fd_ >= 0 ? fd_ : stream_;
        if (from < 0) {
            finished_ = true;
            return false;
        }
        const ssize_t got = ReadSome(from, storage_.get(), kChunk);
        if (got < 0) throw IoError(name_, errno);
        if (got == 0 && from == fd_ && stream_ >= 0) {
            // The copy is used up: the stream goes on where the copying stopped.
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        pos_ = 0;
        end_ = static_cast<std::size_t>(got);
        stopsFrom_ = stopsTo_ = 0;
        if (got == 0) finished_ = true;
        if (undecided_) DecideFromBuffer();
        return got > 0;
    }
}

void SourceReader::DetectEncoding(int in, bool spool, bool countLines, bool decideLate) {
    const bool bom = HasBom(data_ + pos_, end_ - pos_);
    if (bom) pos_ += 3;
    const std::string_view first(data_ + pos_, end_ - pos_);
    const std::string_view text = UpToEndMark(first);
    SourceScan scan(!bom, countLines);
    scan.Feed(text);
    // The whole source (up to byte 26) is in the buffer when there is nothing more to read, or byte 26
    // is in it, or a file's first read fell short: no short read of a regular file before its end
    // happens on Linux.
    const bool whole = in < 0 || text.size() < first.size() || end_ < kChunk;
    oneBuffer_ = whole;
    if (!whole && decideLate && !countLines && !bom && !scan.SawHighByte()) {
        // ASCII so far: decided by the read that brings a byte from 128 up, if one does (Fill). A stream
        // is read on as it comes; what that decision reads ahead of it is copied aside then.
        undecided_ = true;
        if (spool) stream_ = in;
    } else if (!whole && spool && !scan.WantsMore()) {
        // Decided by the first buffer: the rest of the stream is read as it comes.
        stream_ = in;
    } else if (!whole && scan.WantsMore()) {
        // The rest, until the questions are answered: scanned, copied when it cannot be read again, then
        // read again from the beginning. A stream is copied only that far and then read on where the
        // copying stopped.
        std::string tempDir;
        if (spool) {
            tempDir = TemporaryDirectory();
            fd_ = CreateSpool(tempDir);
            if (!WriteAll(fd_, std::string_view(data_, end_))) throw IoError(tempDir, errno);
        }
        const bool ended = ScanAhead(in, scan, spool ? fd_ : -1, name_, tempDir);
        if (spool && !ended) stream_ = in;
        if (::lseek(fd_, start_, SEEK_SET) < 0) throw IoError(name_, errno);
        Fill();
        if (bom) pos_ += 3;
    }
    utf8_ = bom || scan.Utf8();
    lineCount_ = scan.Lines();
}

void SourceReader::DecideFromBuffer() {
    const std::size_t at = FirstHighOrEndMark(data_, end_);
    if (at == end_) return;  // ASCII still, or the end of the file (an ASCII file: 8-bit)
    undecided_ = false;
    if (static_cast<unsigned char>(data_[at]) == kEndOfText) return;  // 8-bit: nothing after byte 26 counts
    // Everything before `at` is ASCII, so the check starts afresh there: in this buffer, then ahead from
    // where the next read will start: in a file with pread, which leaves that place as it is.
    SourceScan scan(true, false);
    const std::string_view rest = UpToEndMark(std::string_view(data_ + at, end_ - at));
    scan.Feed(rest);
    if (rest.size() == end_ - at && scan.WantsMore()) {
        if (fd_ < 0) {
            // A stream: what is read ahead is copied aside, and read from there before the stream goes on
            // (Fill), as when a stream decides first.
            const std::string tempDir = TemporaryDirectory();
            fd_ = CreateSpool(tempDir);
            if (ScanAhead(stream_, scan, fd_, name_, tempDir)) stream_ = -1;  // ended; not ours to close
            if (::lseek(fd_, 0, SEEK_SET) < 0) throw IoError(tempDir, errno);
        } else {
            off_t ahead = ::lseek(fd_, 0, SEEK_CUR);
            if (ahead < 0) throw IoError(name_, errno);
            ScanAhead(fd_, scan, -1, name_, {}, &ahead);
        }
    }
    utf8_ = scan.Utf8();
}

void SourceReader::ClassifyStops(std::size_t from) {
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

inline std::uint64_t SourceReader::StopBitsFrom(std::size_t from, std::size_t& w) {
    if (from < stopsFrom_ || from >= stopsTo_) ClassifyStops(from);
    const std::size_t at = from - stopsFrom_;
    w = at / 64;
    return stopBits_[w] & (~std::uint64_t{0} << (at % 64));
}

// Only the lines NextLines leaves to NextLine come here: one that goes on past the read buffer, byte 26,
// the end of a stretch of a source in memory. So a plain search serves.
inline std::size_t SourceReader::NextStop() {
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

bool SourceReader::NextLine(std::string_view& line) {
    if (partialPending_) {
        partial_.clear();
        partialPending_ = false;
    }
    bool inLine = false;  // some bytes of an unterminated line are held in partial_
    for (;;) {
        if (pos_ == end_) {
            if (!Fill()) {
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

inline void SourceReader::SkipPendingLf() noexcept {
    if (skipLf_ && pos_ < end_) {
        skipLf_ = false;
        if (data_[pos_] == '\n') ++pos_;
    }
}

std::size_t SourceReader::NextLines(std::string_view* lines, std::size_t most, std::size_t mostBytes) {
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
    if (n == 0 && NextLine(lines[0])) n = 1;
    return n;
}

std::string_view SourceReader::NextText(std::size_t mostBytes) {
    SkipPendingLf();
    if (partialPending_ || skipLf_ || pos_ >= end_) return {};
    // The last line end before the limit: the last LF, then a CR after it (a lone CR, or a CR LF whose
    // LF lies past the limit), each found by glibc's vector search. A line longer than the limit is
    // searched for in vain before NextLines takes it; byte by byte, that search cost 7% of a run on a file
    // of 5 KB lines.
    const char* const from = data_ + pos_;
    const std::size_t span = std::min(end_, pos_ + mostBytes) - pos_;
    const auto* lf = static_cast<const char*>(::memrchr(from, '\n', span));
    const std::size_t afterLf = lf != nullptr ? static_cast<std::size_t>(lf - from) + 1 : 0;
    const auto* cr = static_cast<const char*>(::memrchr(from + afterLf, '\r', span - afterLf));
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

void SourceReader::EndAt(const char* at) noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    finished_ = true;
    pos_ = end_ = static_cast<std::size_t>(at - data_);
}

}  // namespace vornikel
