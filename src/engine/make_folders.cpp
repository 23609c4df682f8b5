#include "make_folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "io_error.h"

namespace vornikel {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder above `path` ("a/b//" -> "a"), or empty when there is none to make ("x", "/x").
std::string Parent(const std::string& path) {
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return {};
    const std::size_t slash = path.rfind('/', end);
    if (slash == std::string::npos) return {};
    end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

}  // namespace

void MakeFolders(const std::string& folder) {
    // One stat in the common case: the folder is there, made for an earlier document.
    if (IsFolder(folder)) return;
    if (::mkdir(folder.c_str(), 0777) == 0) return;
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        // Something above is missing (or is no folder, which making it reports, naming it).
        if (const std::string parent = Parent(folder); !parent.empty()) {
            MakeFolders(parent);
            if (::mkdir(folder.c_str(), 0777) == 0) return;
            error = errno;
        }
    }
    // Made by someone else since the stat: a folder is a folder.
    if (error == EEXIST && IsFolder(folder)) return;
    throw IoError(folder, error);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace vornikel
