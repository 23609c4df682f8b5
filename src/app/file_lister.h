// What the window's file controls show of a directory: the files that match the filter's mask, and the
// subdirectories. Names are the file system's bytes, so a name that is not valid UTF-8 still opens.
// No Qt: plain POSIX directory reading, fast enough for a directory of 100,000 files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_mask.h"

namespace vornikel::app {

// The order of the lists: by name, letters without regard to case, then byte by byte.
bool NameLess(std::string_view a, std::string_view b) noexcept;

// The regular files of `dir` (a symbolic link counts as what it points to) whose names match `mask`,
// sorted. Hidden and read-only files are included. Throws IoError if the directory cannot be read.
std::vector<std::string> ListFiles(const std::string& dir, const FileMask& mask);

// `path` made absolute (a relative one is taken from `base`) and normalised, without a trailing "/"
// except for the root itself.
std::string NormalisedPath(const std::string& base, const std::string& path);

// The subdirectories of `dir`, sorted; hidden ones (names starting with ".") are left out.
// Throws IoError if the directory cannot be read.
std::vector<std::string> ListSubdirectories(const std::string& dir);

}  // namespace vornikel::app
