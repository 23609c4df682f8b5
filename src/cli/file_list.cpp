#include "file_list.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "directory_reader.h"
#include "io_error.h"
#include "messages.h"
#include "platform.h"

namespace vornikel::cli {

namespace {

using platform::FileId;

std::optional<FileId> IdOf(const std::string& path) {
    platform::FileInfo info;
    if (!platform::InfoOf(path, info)) return std::nullopt;
    return info.id;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Walker {
public:
    Walker(const FileMask& mask, bool recursive, const OutputFolder& into, std::vector<WorkItem>& out)
        : mask_(mask), recursive_(recursive), into_(into), out_(out) {
        // The output folder as it is before the run; one made during the run was never listed. By
        // device and inode, so no other name or link of it is walked either.
        platform::FileInfo info;
        if (!into_.path.empty() && platform::InfoOf(into_.path, info) && info.type == platform::FileType::kDirectory) {
            outputFolder_ = info.id;
        }
    }

    // `relative`: where `dir` lies below the directory named on the command line, mirrored below the
    // output folder.
    void Directory(const std::string& dir, const std::string& relative = {}) {
        std::vector<std::string> files;
        std::vector<std::string> subdirs;
        // Files read before a failure are still converted; the failure is reported after them.
        const platform::Error error = ReadDirectory(dir, [&](const DirectoryEntry& e) { Classify(e, files, subdirs); });
        std::sort(files.begin(), files.end());
        for (const auto& f : files) Add(JoinPath(dir, f), relative, f);
        if (error.kind != platform::ErrorKind::kNone)
            out_.push_back({dir, CannotReadDirectoryMessage(dir, SystemReason(error))});
        std::sort(subdirs.begin(), subdirs.end());
        for (const auto& s : subdirs) {
            std::string sub = JoinPath(dir, s);
            if (outputFolder_ && IdOf(sub) == outputFolder_) continue;
            Directory(sub, relative.empty() ? s : JoinPath(relative, s));
        }
    }

    // A file named on the command line: its document at the top of the output folder.
    void File(const std::string& path) { Add(path, {}, BaseName(path)); }

private:
    void Add(std::string path, const std::string& relative, const std::string& name) {
        WorkItem item{std::move(path), {}};
        if (!into_.path.empty()) {
            const std::string folder = relative.empty() ? into_.path : JoinPath(into_.path, relative);
            item.output = JoinPath(folder, name) + into_.suffix;
            item.makeFolder = true;
        }
        out_.push_back(std::move(item));
    }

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
    const OutputFolder& into_;
    std::vector<WorkItem>& out_;
    std::optional<FileId> outputFolder_;  // when it exists
};

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::vector<WorkItem> CollectWork(const std::vector<std::string>& paths, const FileMask& mask, bool recursive,
                                  const OutputFolder& into) {
    std::vector<WorkItem> work;
    Walker walker(mask, recursive, into, work);
    for (const auto& path : paths) {
        platform::FileInfo info;
        if (path == kStandardInput) {
            work.push_back({path, {}, std::string(kStandardInput)});
        } else if (!platform::InfoOf(path, info)) {
            work.push_back({path, CannotReadMessage(path, SystemReason(platform::LastError()))});
        } else if (info.type == platform::FileType::kDirectory) {
            const std::size_t before = work.size();
            walker.Directory(path);
            // Neither a file nor a failure: a failure already says why nothing was found.
            if (work.size() == before) {
                work.push_back({path, {}, {}, false, NoMatchingFilesMessage(path, mask.Text(), recursive)});
            }
        } else {
            // Whatever else it is, the text test decides, as for a file chosen in the window.
            walker.File(path);
        }
    }
    return work;
}

std::string KeepOneSourcePerDocument(std::vector<WorkItem>& work) {
    std::vector<bool> repeated(work.size());
    {
        // Names compared first, as the documents' names are built alike; only a clash costs two stats.
        std::unordered_map<std::string_view, std::size_t> writer;
        writer.reserve(work.size());
        for (std::size_t i = 0; i < work.size(); ++i) {
            if (!work[i].failure.empty() || !work[i].makeFolder) continue;
            const auto [at, added] = writer.try_emplace(work[i].output, i);
            if (added) continue;
            const std::string& first = work[at->second].path;
            const auto id = IdOf(work[i].path);
            if (!id || id != IdOf(first)) return SameDocumentError(first, work[i].path, work[i].output);
            repeated[i] = true;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (repeated[i]) continue;
        if (kept != i) work[kept] = std::move(work[i]);
        ++kept;
    }
    work.resize(kept);
    return {};
}

}  // namespace vornikel::cli
