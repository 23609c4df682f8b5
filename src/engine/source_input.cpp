#include "source_input.h"

#include <algorithm>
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
    platform::Close(fd_);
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

std::string TemporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

std::int64_t SourceInput::OpenFile(const std::string& name, std::size_t most) {
    name_ = name;
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open; then regular files only.
    fd_.Reset(platform::OpenForReading(name, true));
    if (fd_.Get() < 0) return -1;
    platform::FileInfo info;
    if (!platform::InfoOf(fd_.Get(), info)) return -1;
    if (info.type == platform::FileType::kDirectory) {
        platform::SetLastError(platform::ErrorKind::kIsADirectory);
        return -1;
    }
    // Non-blocking stays: it changes nothing for a regular file's reads.
    if (info.type != platform::FileType::kFile) {
        platform::SetLastError(platform::ErrorKind::kInvalid);
        return -1;
    }
    // The first buffer holds the text test's bytes, or all there is.
    return ReadFirst(fd_.Get(), kTextTestBytes, most);
}

std::size_t SourceInput::OpenDescriptor(int fd, const std::string& name, int& rest) {
    name_ = name;
    platform::FileInfo info;
    if (!platform::InfoOf(fd, info)) throw IoError(name, platform::LastError());
    if (info.type == platform::FileType::kFile) {
        // Redirected from a file: read it in place, from where the descriptor stands, through a copy of
        // the descriptor that the reader may close.
        fd_.Reset(platform::Duplicate(fd));
        if (fd_.Get() < 0) throw IoError(name, platform::LastError());
        start_ = platform::Position(fd_.Get());
        const std::int64_t got = start_ < 0 ? -1 : ReadFirst(fd_.Get(), kTextTestBytes);
        if (got < 0) throw IoError(name, platform::LastError());
        rest = fd_.Get();
        return static_cast<std::size_t>(got);
    }
    if (info.type == platform::FileType::kPipe) {
        // A pipe as large as the read buffer, where the system allows it: the default 64 KiB took four
        // reads and as many wake-ups of the writer per buffer. Left as it is when refused.
        platform::WidenPipe(fd, kChunk);
    }
    // A pipe, terminal or socket: a whole buffer first.
    const std::int64_t got = ReadFirst(fd, kChunk);
    if (got < 0) throw IoError(name, platform::LastError());
    rest = finished_ ? -1 : fd;
    return static_cast<std::size_t>(got);
}

std::int64_t SourceInput::ReadFirst(int fd, std::size_t enough, std::size_t most) {
    buffer_ = PooledBuffer::Take();
    most = std::min(most, kChunk);
    std::size_t end = 0;
    do {
        const std::int64_t got = platform::Read(fd, buffer_.Get() + end, most - end);
        if (got < 0) return -1;
        if (got == 0) finished_ = true;
        end += static_cast<std::size_t>(got);
    } while (!finished_ && end < enough);
    return static_cast<std::int64_t>(end);
}

bool SourceInput::Read(std::size_t& got) {
    for (;;) {
        const int from = fd_.Get() >= 0 ? fd_.Get() : stream_;
        if (from < 0) {
            finished_ = true;
            return false;
        }
        const std::int64_t n = platform::Read(from, buffer_.Get(), kChunk);
        if (n < 0) throw IoError(name_, platform::LastError());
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
    // Unseen by other processes, and never left behind.
    fd_.Reset(platform::CreateHiddenTemporary(dir));
    if (fd_.Get() < 0) throw IoError(dir, platform::LastError());
    if (!first.empty() && !WriteAll(fd_.Get(), first)) throw IoError(dir, platform::LastError());
    return dir;
}

void SourceInput::Rewind() {
    if (!platform::SetPosition(fd_.Get(), start_)) throw IoError(name_, platform::LastError());
}

void SourceInput::RewindSpool(const std::string& dir) {
    if (!platform::SetPosition(fd_.Get(), 0)) throw IoError(dir, platform::LastError());
}

}  // namespace vornikel::detail
