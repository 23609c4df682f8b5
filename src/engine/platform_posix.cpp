// platform.h for Linux (and, but for O_TMPFILE and the pipe's size, any POSIX system).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sched.h>
#include <thread>

#include "platform.h"
#include "write_all.h"

namespace vornikel::platform {

namespace {

FileType TypeOfMode(mode_t mode) noexcept {
    if (S_ISREG(mode)) return FileType::kFile;
    if (S_ISDIR(mode)) return FileType::kDirectory;
    if (S_ISLNK(mode)) return FileType::kLink;
    if (S_ISFIFO(mode)) return FileType::kPipe;
    if (S_ISSOCK(mode)) return FileType::kSocket;
    return FileType::kOther;
}

FileInfo InfoOfStat(const struct stat& st) noexcept {
    return {TypeOfMode(st.st_mode), static_cast<Offset>(st.st_size),
            FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
}

// One kind, one number: the kinds are the failures people meet, each read as the C library names it.
constexpr struct {
    ErrorKind kind;
    int code;
} kKinds[] = {
    {ErrorKind::kNotFound, ENOENT},          {ErrorKind::kAccessDenied, EACCES},
    {ErrorKind::kNotPermitted, EPERM},       {ErrorKind::kExists, EEXIST},
    {ErrorKind::kIsADirectory, EISDIR},      {ErrorKind::kNotADirectory, ENOTDIR},
    {ErrorKind::kNameTooLong, ENAMETOOLONG}, {ErrorKind::kNoSpace, ENOSPC},
    {ErrorKind::kQuotaExceeded, EDQUOT},     {ErrorKind::kReadOnly, EROFS},
    {ErrorKind::kLinkLoop, ELOOP},           {ErrorKind::kInputOutput, EIO},
    {ErrorKind::kTooManyOpen, EMFILE},       {ErrorKind::kBadHandle, EBADF},
    {ErrorKind::kNoMemory, ENOMEM},          {ErrorKind::kTooLarge, EFBIG},
    {ErrorKind::kInvalid, EINVAL},           {ErrorKind::kInterrupted, EINTR},
};

// Tries fresh temporary names beside `target` until `take(name)` takes one (true) or fails for another
// reason than the name being taken (false).
template <class Take>
bool TakeFreshName(const std::string& target, std::string& taken, Take take) noexcept {
    try {
        // A short fixed stem, so a long target name cannot push the temporary name past the name limit.
        const std::string stem = FolderOf(target) + "/.vornikel-";
        static std::atomic<std::uint64_t> counter{0};
        thread_local std::mt19937_64 random{std::random_device{}() ^ (ProcessId() << 32)};
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[17];
            std::snprintf(suffix, sizeof suffix, "%016llx",
                          static_cast<unsigned long long>(random() ^ counter.fetch_add(1)));
            std::string name = stem + suffix;
            if (take(name)) {
                taken = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        errno = EEXIST;
    } catch (...) {
        errno = ENOMEM;
    }
    return false;
}

// The name under which an open file can be linked into a folder: its descriptor in /proc.
std::string LinkableName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether /proc shows an open file itself, which linking an unnamed file in needs; asked once.
bool ProcLinks() noexcept {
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
    return linkable;
}

}  // namespace

Error ErrorOf(int code) noexcept {
    if (code == 0) return {};
    for (const auto& k : kKinds) {
        if (k.code == code) return {k.kind, code};
    }
    return {ErrorKind::kOther, code};
}

Error LastError() noexcept { return ErrorOf(errno); }

void SetLastError(ErrorKind kind) noexcept { errno = CodeOf(kind); }

const char* Description(int code) noexcept { return ::strerrordesc_np(code); }

int CodeOf(ErrorKind kind) noexcept {
    for (const auto& k : kKinds) {
        if (k.kind == kind) return k.code;
    }
    return 0;
}

Error ErrorFor(ErrorKind kind) noexcept { return {kind, CodeOf(kind)}; }

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool InfoOf(const std::string& path, FileInfo& info, bool followLinks) noexcept {
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    info = InfoOfStat(st);
    return true;
}

bool InfoOf(Handle h, FileInfo& info) noexcept {
    struct stat st {};
    if (::fstat(h, &st) != 0) return false;
    info = InfoOfStat(st);
    return true;
}

Handle OpenForReading(const std::string& path, bool nonBlocking) noexcept {
    // O_NOCTTY: a terminal named as a source never becomes ours.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (nonBlocking ? O_NONBLOCK : 0));
}

Handle OpenForWriting(const std::string& path) noexcept {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}

Handle Duplicate(Handle h) noexcept { return ::fcntl(h, F_DUPFD_CLOEXEC, 0); }

void Close(Handle h) noexcept {
    if (h >= 0) ::close(h);
}

bool CloseChecked(Handle h) noexcept { return ::close(h) == 0; }

std::int64_t Read(Handle h, char* to, std::size_t n) noexcept {
    for (;;) {
        const ssize_t got = ::read(h, to, n);
        if (got >= 0) return got;
        if (errno == EAGAIN) {
            // Standard input left non-blocking by whoever started us: wait for it instead.
            pollfd p{h, POLLIN, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

std::int64_t ReadAt(Handle h, char* to, std::size_t n, Offset at) noexcept {
    for (;;) {
        const ssize_t got = ::pread(h, to, n, at);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool ReadAllAt(Handle h, char* to, std::size_t n, Offset at) noexcept {
    while (n > 0) {
        const std::int64_t got = ReadAt(h, to, n, at);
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

bool WriteAllAt(Handle h, std::string_view bytes, Offset at) noexcept {
    while (!bytes.empty()) {
        const ssize_t put = ::pwrite(h, bytes.data(), bytes.size(), at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        at += put;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

Offset Position(Handle h) noexcept { return ::lseek(h, 0, SEEK_CUR); }

bool SetPosition(Handle h, Offset at) noexcept { return ::lseek(h, at, SEEK_SET) >= 0; }

bool Truncate(Handle h, Offset size) noexcept { return ::ftruncate(h, size) == 0; }

void WidenPipe(Handle h, std::size_t bytes) noexcept { ::fcntl(h, F_SETPIPE_SZ, static_cast<int>(bytes)); }

bool IsTerminal(Handle h) noexcept { return ::isatty(h) == 1; }

unsigned ProcessorCount() noexcept {
    // The affinity mask, not the machine's total: under taskset or a container quota fewer cores are ours.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

std::uint64_t ProcessId() noexcept { return static_cast<std::uint64_t>(::getpid()); }

// Unnamed where the file system allows it, else named and unlinked at once.
Handle CreateHiddenTemporary(const std::string& folder) noexcept {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    try {
        std::string name = folder + "/.vornikel-stdin-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
        return fd;
    } catch (...) {
        errno = ENOMEM;
        return kNoHandle;
    }
}

// Made with open() rather than mkstemp() so that the file gets an ordinary document's permissions (0666
// less the umask) at once: no fchmod per document.
Handle CreateTemporaryBeside(const std::string& target, bool unnamed, std::string& name) noexcept {
    if (unnamed && ProcLinks()) {
        try {
            const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (fd >= 0) return fd;
        } catch (...) {
            errno = ENOMEM;
            return kNoHandle;
        }
    }
    int fd = kNoHandle;
    TakeFreshName(target, name, [&fd](const std::string& fresh) {
        fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        return fd >= 0;
    });
    return fd;
}

bool NameTemporary(Handle h, const std::string& target, std::string& name) noexcept {
    try {
        const std::string linkable = LinkableName(h);
        return TakeFreshName(target, name, [&linkable](const std::string& fresh) {
            return ::linkat(AT_FDCWD, linkable.c_str(), AT_FDCWD, fresh.c_str(), AT_SYMLINK_FOLLOW) == 0;
        });
    } catch (...) {
        errno = ENOMEM;
        return false;
    }
}

bool Replace(const std::string& from, const std::string& to) noexcept {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Remove(const std::string& path) noexcept { return ::unlink(path.c_str()) == 0; }

bool MakeFolder(const std::string& path) noexcept { return ::mkdir(path.c_str(), 0777) == 0; }

Folder::~Folder() {
    if (dir_ != nullptr) ::closedir(static_cast<DIR*>(dir_));
}

bool Folder::Open(const std::string& path) noexcept {
    dir_ = ::opendir(path.c_str());
    return dir_ != nullptr;
}

bool Folder::Next(std::string_view& name, FileType& type, bool& known) noexcept {
    errno = 0;
    const dirent* e = ::readdir(static_cast<DIR*>(dir_));
    if (e == nullptr) return false;
    name = e->d_name;
    known = true;
    switch (e->d_type) {
        case DT_REG: type = FileType::kFile; break;
        case DT_DIR: type = FileType::kDirectory; break;
        case DT_LNK: type = FileType::kLink; break;
        case DT_FIFO: type = FileType::kPipe; break;
        case DT_SOCK: type = FileType::kSocket; break;
        case DT_UNKNOWN: known = false; break;
        default: type = FileType::kOther; break;  // devices
    }
    return true;
}

FileType Folder::TypeOf(std::string_view name, bool followLinks) const noexcept {
    struct stat st {};
    // The names Next gives are terminated, so the view's data is a C string.
    if (::fstatat(::dirfd(static_cast<DIR*>(dir_)), name.data(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return FileType::kOther;
    }
    return TypeOfMode(st.st_mode);
}

}  // namespace vornikel::platform

namespace vornikel {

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

}  // namespace vornikel
