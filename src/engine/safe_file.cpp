#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>

#include "io_error.h"
#include "make_folders.h"

namespace vornikel {

namespace {

// Tries fresh temporary names beside `target` until `take(name)` takes one (true) or finds it taken
// (false, with errno EEXIST); any other failure is the IoError naming `target`.
template <class Take>
std::string TakeFreshName(const std::string& target, Take take) {
    // A short fixed stem, so a long target name cannot push the temporary name past the name limit.
    const std::string stem = FolderOf(target) + "/.vornikel-";
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx",
                      static_cast<unsigned long long>(random() ^ counter.fetch_add(1)));
        std::string name = stem + suffix;
        if (take(name)) return name;
        if (errno != EEXIST) throw IoError(target, errno);
    }
    throw IoError(target, EEXIST);
}

// The name under which an open file can be linked into a folder: its descriptor in /proc.
std::string LinkableName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Creates a new temporary file beside `target`, readable too (FdWriter::ReplaceHead). `unnamed`, and
// where the file system allows it, the file has no name until Commit links it in; else it is named at
// once (`tempName`). Made with open() rather than mkstemp() so that it gets an ordinary document's
// permissions (0666 less the umask) at once: no fchmod per document.
int CreateTemp(const std::string& target, std::string& tempName, bool unnamed) {
    // Linked in through /proc: only where that shows an open file itself, which is asked once.
    static const bool linkable = [] {
        const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat viaProc = {};
        struct stat own = {};
        const bool same = ::stat(LinkableName(fd).c_str(), &viaProc) == 0 && ::fstat(fd, &own) == 0 &&
                          viaProc.st_ino == own.st_ino && viaProc.st_dev == own.st_dev;
        ::close(fd);
        return same;
    }();
    if (unnamed && linkable) {
        const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
    }
    int fd = -1;
    tempName = TakeFreshName(target, [&fd](const std::string& name) {
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        return fd >= 0;
    });
    return fd;
}

}  // namespace

FdWriter::FdWriter(int fd, std::string label) : fd_(fd), label_(std::move(label)) {
    buffer_.Grow(0, kFlushAt + (kFlushAt >> 2));
}

bool WriteAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // no progress and no reason: never loop on it
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void FdWriter::Flush() {
    if (!WriteAll(fd_, buffer_.View())) throw IoError(label_, errno);
    buffer_.clear();
}

void FdWriter::Write(std::string_view bytes) {
    Flush();
    if (!WriteAll(fd_, bytes)) throw IoError(label_, errno);
}

namespace {

bool PreadAll(int fd, char* to, std::size_t n, off_t at) noexcept {
    while (n > 0) {
        const ssize_t got = ::pread(fd, to, n, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // the file shrank under us
            return false;
        }
        to += got;
        at += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool PwriteAll(int fd, const char* from, std::size_t n, off_t at) noexcept {
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, from, n, at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        from += put;
        at += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

void FdWriter::ReplaceHead(std::size_t oldSize, std::string_view head) {
    Flush();
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0 || static_cast<std::size_t>(end) < oldSize) throw IoError(label_, end < 0 ? errno : EINVAL);
    const auto from = static_cast<off_t>(oldSize);
    const auto to = static_cast<off_t>(head.size());
    const off_t rest = end - from;
    if (from != to) {
        // The rest moves by a piece at a time: towards the start from its first piece, towards the end
        // from its last, so that no piece is written over before it is read.
        constexpr off_t kPiece = 1 << 18;
        const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
        for (off_t done = 0; done < rest;) {
            const off_t n = std::min(kPiece, rest - done);
            const off_t at = to < from ? done : rest - done - n;
            if (!PreadAll(fd_, piece.get(), static_cast<std::size_t>(n), from + at) ||
                !PwriteAll(fd_, piece.get(), static_cast<std::size_t>(n), to + at)) {
                throw IoError(label_, errno);
            }
            done += n;
        }
    }
    if (!PwriteAll(fd_, head.data(), head.size(), 0)) throw IoError(label_, errno);
    const off_t newEnd = to + rest;
    if ((newEnd < end && ::ftruncate(fd_, newEnd) != 0) || ::lseek(fd_, newEnd, SEEK_SET) < 0) {
        throw IoError(label_, errno);
    }
}

SafeFile::SafeFile(std::string target, bool longWrite)
    : target_(std::move(target)), writer_(CreateTemp(target_, tempName_, longWrite), target_) {}

SafeFile::~SafeFile() { Discard(); }

void SafeFile::Discard() noexcept {
    if (open_) {
        ::close(writer_.Fd());
        open_ = false;
    }
    if (!tempName_.empty()) {
        ::unlink(tempName_.c_str());
        tempName_.clear();
    }
}

void SafeFile::Commit() {
    try {
        writer_.Flush();
    } catch (...) {
        Discard();
        throw;
    }
    const auto fail = [this](int error) {
        Discard();
        throw IoError(target_, error);
    };
    if (tempName_.empty()) {
        // Unnamed so far: a name beside the target first, which the rename then moves over it.
        const std::string linkable = LinkableName(writer_.Fd());
        try {
            tempName_ = TakeFreshName(target_, [&linkable](const std::string& name) {
                return ::linkat(AT_FDCWD, linkable.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            });
        } catch (...) {
            Discard();
            throw;
        }
    }
    open_ = false;
    // close() reports delayed write errors (NFS, full disks); a document is only good if it succeeded.
    if (::close(writer_.Fd()) != 0) fail(errno);
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) fail(errno);
    tempName_.clear();
}

}  // namespace vornikel
