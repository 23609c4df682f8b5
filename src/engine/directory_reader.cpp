#include "directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace vornikel {

namespace {

EntryKind KindOfMode(mode_t mode) noexcept {
    if (S_ISREG(mode)) return EntryKind::kFile;
    if (S_ISDIR(mode)) return EntryKind::kDirectory;
    if (S_ISLNK(mode)) return EntryKind::kLink;
    return EntryKind::kOther;
}

EntryKind Stat(int dirFd, std::string_view name, int flags) noexcept {
    struct stat st {};
    // d_name is terminated, so the view's data is a C string.
    if (::fstatat(dirFd, name.data(), &st, flags) != 0) return EntryKind::kOther;
    return KindOfMode(st.st_mode);
}

struct DirCloser {
    void operator()(DIR* d) const noexcept { ::closedir(d); }
};

}  // namespace

EntryKind DirectoryEntry::Kind() const noexcept {
    switch (type_) {
        case DT_REG: return EntryKind::kFile;
        case DT_DIR: return EntryKind::kDirectory;
        case DT_LNK: return EntryKind::kLink;
        case DT_UNKNOWN: return Stat(dirFd_, name_, AT_SYMLINK_NOFOLLOW);
        default: return EntryKind::kOther;  // pipes, sockets, devices
    }
}

EntryKind DirectoryEntry::Target() const noexcept {
    const EntryKind kind = Kind();
    return kind == EntryKind::kLink ? Stat(dirFd_, name_, 0) : kind;
}

int ReadDirectory(const std::string& dir, const std::function<void(const DirectoryEntry&)>& visit) {
    const std::unique_ptr<DIR, DirCloser> d(::opendir(dir.c_str()));
    if (!d) return errno;
    const int fd = ::dirfd(d.get());
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d.get());
        if (e == nullptr) return errno;
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        visit(DirectoryEntry(fd, name, e->d_type));
    }
}

}  // namespace vornikel
