#include "file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io_error.h"
#include "messages.h"

namespace vornikel::cli {

namespace {

class Walker {
public:
    Walker(const FileMask& mask, bool recursive, std::vector<WorkItem>& out)
        : mask_(mask), recursive_(recursive), out_(out) {}

    void Directory(const std::string& dir) {
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) {
            out_.push_back({dir, CannotReadDirectoryMessage(dir, SystemReason(errno))});
            return;
        }
        std::vector<std::string> files;
        std::vector<std::string> subdirs;
        int readError = 0;
        for (;;) {
            errno = 0;
            const dirent* e = ::readdir(d);
            if (e == nullptr) {
                readError = errno;
                break;
            }
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            Classify(::dirfd(d), e->d_type, name, files, subdirs);
        }
        ::closedir(d);

        std::sort(files.begin(), files.end());
        for (const auto& f : files) out_.push_back({JoinPath(dir, f), {}});
        if (readError != 0) out_.push_back({dir, CannotReadDirectoryMessage(dir, SystemReason(readError))});
        std::sort(subdirs.begin(), subdirs.end());
        for (const auto& s : subdirs) Directory(JoinPath(dir, s));
    }

private:
    void Classify(int dirFd, unsigned char type, const std::string& name, std::vector<std::string>& files,
                  std::vector<std::string>& subdirs) const {
        if (type == DT_DIR) {
            if (recursive_) subdirs.push_back(name);
            return;
        }
        if (type == DT_REG) {
            if (mask_.Matches(name)) files.push_back(name);
            return;
        }
        if (type != DT_LNK && type != DT_UNKNOWN) return;  // pipes, sockets, devices

        // Links and file systems that do not tell the type: a link to a regular file counts as that
        // file (the document lands beside the link), a link to a directory is not followed.
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            if (recursive_) subdirs.push_back(name);
            return;
        }
        if (S_ISLNK(st.st_mode) && ::fstatat(dirFd, name.c_str(), &st, 0) != 0) return;  // dangling
        if (S_ISREG(st.st_mode) && mask_.Matches(name)) files.push_back(name);
    }

    const FileMask& mask_;
    bool recursive_;
    std::vector<WorkItem>& out_;
};

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::vector<WorkItem> CollectWork(const std::vector<std::string>& paths, const FileMask& mask, bool recursive) {
    std::vector<WorkItem> work;
    Walker walker(mask, recursive, work);
    for (const auto& path : paths) {
        struct stat st {};
        if (path == kStandardInput) {
            work.push_back({path, {}, std::string(kStandardInput)});
        } else if (::stat(path.c_str(), &st) != 0) {
            work.push_back({path, CannotReadMessage(path, SystemReason(errno))});
        } else if (S_ISDIR(st.st_mode)) {
            walker.Directory(path);
        } else {
            // Whatever else it is, the text test decides, as for a file chosen in the window.
            work.push_back({path, {}});
        }
    }
    return work;
}

}  // namespace vornikel::cli
