#include "make_folders.h"

#include "io_error.h"
#include "platform.h"

namespace vornikel {

namespace {

bool IsFolder(const std::string& path) {
    platform::FileInfo info;
    return platform::InfoOf(path, info) && info.type == platform::FileType::kDirectory;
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
    if (platform::MakeFolder(folder)) return;
    using enum platform::ErrorKind;
    platform::Error error = platform::LastError();
    if (error.kind == kNotFound || error.kind == kNotADirectory) {
        // Something above is missing (or is no folder, which making it reports, naming it).
        if (const std::string parent = Parent(folder); !parent.empty()) {
            MakeFolders(parent);
            if (platform::MakeFolder(folder)) return;
            error = platform::LastError();
        }
    }
    // Made by someone else since the stat: a folder is a folder.
    if (error.kind == kExists && IsFolder(folder)) return;
    throw IoError(folder, error);
}

}  // namespace vornikel
