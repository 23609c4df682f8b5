#include "text_test.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vornikel {

namespace {
constexpr std::array<bool, 256> kAccepted = [] {
    std::array<bool, 256> t{};
    for (int c = 32; c < 256; ++c) t[c] = true;
    for (int c : {0, 9, 10, 13, 26}) t[c] = true;
    return t;
}();
}  // namespace

bool IsTextSample(std::string_view bytes) noexcept {
    if (bytes.empty()) return false;
    for (const char ch : bytes) {
        if (!kAccepted[static_cast<unsigned char>(ch)]) return false;
    }
    return true;
}

bool IsAsciiFile(const std::string& fileName) noexcept {
    // Read-only (converting never writes the source), and non-blocking so that a FIFO cannot hang us.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    char buf[kTextTestBytes];
    std::size_t got = 0;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok && got < sizeof buf) {
        const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok && IsTextSample(std::string_view(buf, got));
}

}  // namespace vornikel
