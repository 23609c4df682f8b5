/*
 * Reads a directory into a sorted vector of names, and makes paths absolute. Both listings hand
 * their own test to List, which collects the entries that pass, turns a read error into IoError
 * and sorts with NameLess, so a caller gets the whole list or an exception.
 */
#include "file_lister.h"

#include <algorithm>
#include <filesystem>

#include "directory_reader.h"
#include "io_error.h"

namespace vornikel::app {

namespace {

template <class Keep>
std::vector<std::string> List(const std::string& dir, Keep keep) {
    std::vector<std::string> names;
    const platform::Error error = ReadDirectory(dir, [&](const DirectoryEntry& e) {
        if (keep(e)) names.emplace_back(e.Name());
    });
    if (error.kind != platform::ErrorKind::kNone) throw IoError(dir, error);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NameLess(a, b); });
    return names;
}

}  // namespace

// Only identical names tie: "Makefile" and "makefile" are equal without case, so the last line
// compares the raw bytes and puts "Makefile" first ('M' is 77, 'm' is 109).
bool NameLess(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::vector<std::string> ListFiles(const std::string& dir, const FileMask& mask) {
    // The mask first: it is cheap, and a non-matching entry then never costs a stat.
    return List(dir, [&](const DirectoryEntry& e) { return mask.Matches(e.Name()) && e.Target() == EntryKind::kFile; });
}

std::vector<std::string> ListSubdirectories(const std::string& dir) {
    return List(dir,
                [](const DirectoryEntry& e) { return e.Name().front() != '.' && e.Target() == EntryKind::kDirectory; });
}

std::string NormalisedPath(const std::string& base, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(base) / p;
    // Works on the text alone, without following links: base "/a/b" and path "../c/" give
    // "/a/b/../c/", then "/a/c/", and the loop leaves "/a/c".
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace vornikel::app
