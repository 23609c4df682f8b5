// Reading a directory's entries, for the window's file lists and vornikel-cli's walk alike. Their rules
// differ on purpose (which links they follow, what they keep, how they sort); the reading does not.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform.h"

namespace vornikel {

enum class EntryKind { kFile, kDirectory, kLink, kOther };

class DirectoryEntry {
public:
    DirectoryEntry(const platform::Folder& folder, std::string_view name, platform::FileType type, bool known) noexcept
        : folder_(folder), name_(name), type_(type), known_(known) {}

    std::string_view Name() const noexcept { return name_; }
    // What the entry itself is; a symbolic link is kLink. The directory says so on the usual file
    // systems; where it does not, the file system is asked.
    EntryKind Kind() const noexcept;
    // What the entry is with symbolic links followed; kOther for a link that leads nowhere.
    EntryKind Target() const noexcept;

private:
    const platform::Folder& folder_;
    std::string_view name_;
    platform::FileType type_;
    bool known_;  // whether the folder said what type_ is
};

// Calls `visit` for each entry of `dir` except "." and "..", in the directory's order. Returns no error
// (kNone), or the failure when the directory cannot be opened or read; the entries read before a read
// failure have been visited.
platform::Error ReadDirectory(const std::string& dir, const std::function<void(const DirectoryEntry&)>& visit);

}  // namespace vornikel
