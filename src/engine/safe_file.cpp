#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "io_error.h"

namespace vornikel {

namespace {

// The permission bits a newly created file gets under the process's umask. Read once: umask() can
// only be read by setting it, which must not race with other threads creating files.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int CreateTemp(const std::string& target, std::string& tempName) {
    (void)NewFileMode();
    // A short fixed stem, so a long target name cannot push the temporary name past the name limit.
    std::string pattern = DirectoryOf(target) + "/.vornikel-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) throw IoError(target, errno);
    tempName.assign(buf.data());
    return fd;
}

}  // namespace

FdWriter::FdWriter(int fd, std::string label) : fd_(fd), label_(std::move(label)) {
    buffer_.reserve(kFlushAt + (kFlushAt >> 2));
}

void FdWriter::Write(std::string_view bytes) {
    buffer_.append(bytes);
    Flushed();
}

void FdWriter::Flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(label_, errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

SafeFile::SafeFile(std::string target)
    : target_(std::move(target)), writer_(CreateTemp(target_, tempName_), target_) {}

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
    if (::fchmod(writer_.Fd(), NewFileMode()) != 0) fail(errno);
    open_ = false;
    // close() reports delayed write errors (NFS, full disks); a document is only good if it succeeded.
    if (::close(writer_.Fd()) != 0) fail(errno);
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) fail(errno);
    tempName_.clear();
}

}  // namespace vornikel
