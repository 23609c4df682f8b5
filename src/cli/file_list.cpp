#include "file_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "directory_reader.h"
#include "io_error.h"
#include "messages.h"

namespace vornikel::cli {

namespace {

class Walker {
public:
    Walker(const FileMask& mask, bool recursive, std::vector<WorkItem>& out)
        : mask_(mask), recursive_(recursive), out_(out) {}

    void Directory(const std::string& dir) {
        std::vector<std::string> files;
        std::vector<std::string> subdirs;
        // Files read before a failure are still converted; the failure is reported after them.
        const int error = ReadDirectory(dir, [&](const DirectoryEntry& e) { Classify(e, files, subdirs); });
        std::sort(files.begin(), files.end());
        for (const auto& f : files) out_.push_back({JoinPath(dir, f), {}});
        if (error != 0) out_.push_back({dir, CannotReadDirectoryMessage(dir, SystemReason(error))});
        std::sort(subdirs.begin(), subdirs.end());
        for (const auto& s : subdirs) Directory(JoinPath(dir, s));
    }

private:
    void Classify(const DirectoryEntry& e, std::vector<std::string>& files, std::vector<std::string>& subdirs) const {
        switch (e.Kind()) {
            case EntryKind::kDirectory:
                if (recursive_) subdirs.emplace_back(e.Name());
                break;
            case EntryKind::kFile:
                if (mask_.Matches(e.Name())) files.emplace_back(e.Name());
                break;
            case EntryKind::kLink:
                // A link to a regular file counts as that file (the document lands beside the link); a
                // link to a directory is not followed.
                if (mask_.Matches(e.Name()) && e.Target() == EntryKind::kFile) files.emplace_back(e.Name());
                break;
            case EntryKind::kOther: break;  // pipes, sockets, devices
        }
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

std::vector<WorkItem> CollectWork(const std::vector<std::string>& paths, const std::string& mask, bool recursive) {
    std::vector<WorkItem> work;
    const FileMask fileMask(mask);
    Walker walker(fileMask, recursive, work);
    for (const auto& path : paths) {
        struct stat st {};
        if (path == kStandardInput) {
            work.push_back({path, {}, std::string(kStandardInput)});
        } else if (::stat(path.c_str(), &st) != 0) {
            work.push_back({path, CannotReadMessage(path, SystemReason(errno))});
        } else if (S_ISDIR(st.st_mode)) {
            const std::size_t before = work.size();
            walker.Directory(path);
            // Neither a file nor a failure: a failure already says why nothing was found.
            if (work.size() == before) work.push_back({path, {}, {}, NoMatchingFilesMessage(path, mask, recursive)});
        } else {
            // Whatever else it is, the text test decides, as for a file chosen in the window.
            work.push_back({path, {}});
        }
    }
    return work;
}

}  // namespace vornikel::cli
