// Reading a directory's entries, for the window's file lists and vornikel-cli's walk alike. Their rules
// differ on purpose (which links they follow, what they keep, how they sort); the reading does not.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vornikel {

enum class EntryKind { kFile, kDirectory, kLink, kOther };

class DirectoryEntry {
public:
    DirectoryEntry(int dirFd, std::string_view name, unsigned char type) noexcept
        : dirFd_(dirFd), name_(name), type_(type) {}

    std::string_view Name() const noexcept { return name_; }
    // What the entry itself is; a symbolic link is kLink. The directory says so on the usual file
    // systems; where it does not, the file system is asked.
    EntryKind Kind() const noexcept;
    // What the entry is with symbolic links followed; kOther for a link that leads nowhere.
    EntryKind Target() const noexcept;

private:
    int dirFd_;
    std::string_view name_;
    unsigned char type_;  // dirent's d_type
};

// Calls `visit` for each entry of `dir` except "." and "..", in the directory's order. Returns 0, or the
// errno of the failure when the directory cannot be opened or read; the entries read before a read
// failure have been visited.
int ReadDirectory(const std::string& dir, const std::function<void(const DirectoryEntry&)>& visit);

}  // namespace vornikel
