/*
 * Lists a directory by handing its entries to a callback, and sorts them into kinds, asking the
 * folder for a type only where the listing gave none or a link is to be followed.
 */
#include "directory_reader.h"

namespace vornikel {

namespace {

EntryKind KindOfType(platform::FileType type) noexcept {
    switch (type) {
        case platform::FileType::kFile: return EntryKind::kFile;
        case platform::FileType::kDirectory: return EntryKind::kDirectory;
        case platform::FileType::kLink: return EntryKind::kLink;
        default: return EntryKind::kOther;  // pipes, sockets, devices
    }
}

}  // namespace

// Nothing is stored, so an entry of unknown type costs a lookup per call.
EntryKind DirectoryEntry::Kind() const noexcept { return KindOfType(known_ ? type_ : folder_.TypeOf(name_, false)); }

EntryKind DirectoryEntry::Target() const noexcept {
    const EntryKind kind = Kind();
    return kind == EntryKind::kLink ? KindOfType(folder_.TypeOf(name_, true)) : kind;
}

platform::Error ReadDirectory(const std::string& dir, const std::function<void(const DirectoryEntry&)>& visit) {
    platform::Folder folder;
    if (!folder.Open(dir)) return platform::LastError();
    std::string_view name;
    platform::FileType type{};
    bool known = false;
    while (folder.Next(name, type, known)) {
        // A visitor that descends into directories would never finish with these two.
        if (name == "." || name == "..") continue;
        // The entry is a temporary: no reference to it may outlive the visit.
        visit(DirectoryEntry(folder, name, type, known));
    }
    return platform::LastError();
}

}  // namespace vornikel
