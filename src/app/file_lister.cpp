#include "file_lister.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "io_error.h"

namespace vornikel::app {

namespace {

char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct DirCloser {
    void operator()(DIR* d) const noexcept { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenDir(const std::string& dir) {
    DirHandle d(::opendir(dir.c_str()));
    if (!d) throw IoError(dir, errno);
    return d;
}

enum class Kind { kFile, kDirectory, kOther };

// d_type answers without a system call on the usual file systems; links and unknown types are asked.
Kind KindOf(DIR* d, const dirent* e) noexcept {
    switch (e->d_type) {
        case DT_REG: return Kind::kFile;
        case DT_DIR: return Kind::kDirectory;
        case DT_LNK:
        case DT_UNKNOWN: break;
        default: return Kind::kOther;
    }
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0) return Kind::kOther;
    if (S_ISREG(st.st_mode)) return Kind::kFile;
    if (S_ISDIR(st.st_mode)) return Kind::kDirectory;
    return Kind::kOther;
}

template <class Keep>
std::vector<std::string> List(const std::string& dir, Keep keep) {
    DirHandle d = OpenDir(dir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view name(e->d_name);
        if (name != "." && name != ".." && keep(d.get(), e, name)) names.emplace_back(name);
        errno = 0;
    }
    if (errno != 0) throw IoError(dir, errno);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NameLess(a, b); });
    return names;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::vector<std::string> ListFiles(const std::string& dir, const FileMask& mask) {
    // The mask first: it is cheap, and a non-matching entry then never costs a stat.
    return List(dir, [&](DIR* d, const dirent* e, std::string_view name) {
        return mask.Matches(name) && KindOf(d, e) == Kind::kFile;
    });
}

std::vector<std::string> ListSubdirectories(const std::string& dir) {
    return List(dir, [](DIR* d, const dirent* e, std::string_view name) {
        return name.front() != '.' && KindOf(d, e) == Kind::kDirectory;
    });
}

}  // namespace vornikel::app
