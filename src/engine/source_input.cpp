#include "source_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include "io_error.h"
#include "text_test.h"
#include "write_all.h"

namespace vornikel::detail {

namespace {

// Read buffers start on a page. read() copies from the page cache, whose pages hold the file from
// offsets that are multiples of the page size. A buffer a few bytes past a page start, where malloc puts
// blocks this large, has the copy's destination 1 to 31 bytes ahead of its source within a page, and the
// processor's string copy, which the kernel uses, then runs several times slower on some processors:
// on an AMD EPYC, reading 26 MB took 19.8 ms into such a buffer and 5.6 ms into one on a page start.
constexpr std::size_t kPageBytes = 4096;

// Read buffers are kept for the next file on the same thread: a fresh buffer of this size per file is
// an mmap and a munmap, and in a multi-threaded run every munmap also interrupts the other cores.
// Never zero-filled: read() fills what is used.
thread_local std::vector<PooledBuffer::Bytes> tSpareBuffers;

}  // namespace

void UniqueFd::Reset(int fd) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void PooledBuffer::PageAlignedDelete::operator()(char* p) const noexcept {
    ::operator delete[](p, std::align_val_t{kPageBytes});
}

PooledBuffer PooledBuffer::Take() {
    if (tSpareBuffers.empty()) {
        return PooledBuffer(Bytes(static_cast<char*>(::operator new[](kChunk, std::align_val_t{kPageBytes}))));
    }
    Bytes b = std::move(tSpareBuffers.back());
    tSpareBuffers.pop_back();
    return PooledBuffer(std::move(b));
}

void PooledBuffer::GiveBack() noexcept {
    if (!bytes_ || tSpareBuffers.size() >= 2) return;
    try {
        tSpareBuffers.push_back(std::move(bytes_));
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

std::string TemporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// Unnamed where the file system allows it, else named and unlinked at once.
int CreateSpool(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = dir + "/.vornikel-stdin-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw IoError(dir, errno);
    ::unlink(name.c_str());
    return fd;
}

ssize_t SourceInput::OpenFile(const std::string& name, std::size_t most) {
    name_ = name;
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open; then regular files only.
    fd_.Reset(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd_.Get() < 0) return -1;
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    // O_NONBLOCK stays: it changes nothing for a regular file's reads.
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // The first buffer holds the text test's bytes, or all there is.
    return ReadFirst(fd_.Get(), kTextTestBytes, most);
}

std::size_t SourceInput::OpenDescriptor(int fd, const std::string& name, int& rest) {
    name_ = name;
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw IoError(name, errno);
    if (S_ISREG(st.st_mode)) {
        // Redirected from a file: read it in place, from where the descriptor stands, through a copy of
        // the descriptor that the reader may close.
        fd_.Reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        if (fd_.Get() < 0) throw IoError(name, errno);
        start_ = ::lseek(fd_.Get(), 0, SEEK_CUR);
        const ssize_t got = start_ < 0 ? -1 : ReadFirst(fd_.Get(), kTextTestBytes);
        if (got < 0) throw IoError(name, errno);
        rest = fd_.Get();
        return static_cast<std::size_t>(got);
    }
    if (S_ISFIFO(st.st_mode)) {
        // A pipe as large as the read buffer, where the system allows it: the default 64 KiB took four
        // reads and as many wake-ups of the writer per buffer. Left as it is when refused.
        ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kChunk));
    }
    // A pipe, terminal or socket: a whole buffer first.
    const ssize_t got = ReadFirst(fd, kChunk);
    if (got < 0) throw IoError(name, errno);
    rest = finished_ ? -1 : fd;
    return static_cast<std::size_t>(got);
}

ssize_t SourceInput::ReadFirst(int fd, std::size_t enough, std::size_t most) {
    buffer_ = PooledBuffer::Take();
    most = std::min(most, kChunk);
    std::size_t end = 0;
    do {
        const ssize_t got = ReadSome(fd, buffer_.Get() + end, most - end);
        if (got < 0) return -1;
        if (got == 0) finished_ = true;
        end += static_cast<std::size_t>(got);
    } while (!finished_ && end < enough);
    return static_cast<ssize_t>(end);
}

bool SourceInput::Read(std::size_t& got) {
    for (;;) {
        const int from = fd_.Get() >= 0 ? fd_.Get() : stream_;
        if (from < 0) {
            finished_ = true;
            return false;
        }
        const ssize_t n = ReadSome(from, buffer_.Get(), kChunk);
        if (n < 0) throw IoError(name_, errno);
        if (n == 0 && from == fd_.Get() && stream_ >= 0) {
            // The copy is used up: the stream goes on where the copying stopped.
            fd_.Reset();
            continue;
        }
        if (n == 0) finished_ = true;
        got = static_cast<std::size_t>(n);
        return true;
    }
}

void SourceInput::Stop() noexcept {
    fd_.Reset();
    finished_ = true;
}

std::string SourceInput::StartSpool(std::string_view first) {
    std::string dir = TemporaryDirectory();
    fd_.Reset(CreateSpool(dir));
    if (!first.empty() && !WriteAll(fd_.Get(), first)) throw IoError(dir, errno);
    return dir;
}

void SourceInput::Rewind() {
    if (::lseek(fd_.Get(), start_, SEEK_SET) < 0) throw IoError(name_, errno);
}

void SourceInput::RewindSpool(const std::string& dir) {
    if (::lseek(fd_.Get(), 0, SEEK_SET) < 0) throw IoError(dir, errno);
}

}  // namespace vornikel::detail
