// Turns the command line's PATHs into the ordered list of files to convert. A file PATH stands for
// itself; a directory stands for its regular files that match the mask, sorted by name in byte order,
// and with -r for those of its subdirectories too (per directory first its files, then its
// subdirectories). Symbolic links to directories are not followed inside a walk, so a link cannot lead
// into a loop; a PATH given on the command line is followed.
//
// A PATH or directory that cannot be read becomes an entry of its own that carries the message, so it
// is reported in its place among the files and the rest goes on. The PATH "-" is standard input, whose
// document goes to standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_mask.h"

namespace vornikel::cli {

// The name standard input goes by on the command line and in messages, and the name standard output
// and its failures go by in messages.
inline constexpr std::string_view kStandardInput = "-";
inline constexpr std::string_view kStandardOutputName = "standaarduitvoer";

struct WorkItem {
    std::string path;
    std::string failure;      // when set: nothing to convert, this I/O failure is reported instead
    std::string output = {};  // where the document goes instead of beside the source; "-" is standard output
};

std::vector<WorkItem> CollectWork(const std::vector<std::string>& paths, const FileMask& mask, bool recursive);

// Joins a directory and an entry name without doubling the slash.
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace vornikel::cli
