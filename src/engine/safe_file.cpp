#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "io_error.h"
#include "make_folders.h"

namespace vornikel {

namespace {

// Creates a new temporary file beside `target`. Made with open() rather than mkstemp() so that it gets
// an ordinary document's permissions (0666 less the umask) at once: no fchmod per document.
int CreateTemp(const std::string& target, std::string& tempName) {
    // A short fixed stem, so a long target name cannot push the temporary name past the name limit.
    const std::string stem = FolderOf(target) + "/.vornikel-";
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx",
                      static_cast<unsigned long long>(random() ^ counter.fetch_add(1)));
        std::string name = stem + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            tempName = std::move(name);
            return fd;
        }
        if (errno != EEXIST) throw IoError(target, errno);
    }
    throw IoError(target, EEXIST);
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

SafeFile::SafeFile(std::string target) : target_(std::move(target)), writer_(CreateTemp(target_, tempName_), target_) {}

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
    open_ = false;
    // close() reports delayed write errors (NFS, full disks); a document is only good if it succeeded.
    if (::close(writer_.Fd()) != 0) fail(errno);
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) fail(errno);
    tempName_.clear();
}

}  // namespace vornikel
