// Turns the command line's PATHs into the ordered list of files to convert. A file PATH stands for
// itself; a directory stands for its regular files that match the mask, sorted by name in byte order,
// and with -r for those of its subdirectories too (per directory first its files, then its
// subdirectories). Symbolic links to directories are not followed inside a walk, so a link cannot lead
// into a loop; a PATH given on the command line is followed.
//
// A PATH or directory that cannot be read becomes an entry of its own that carries the message, so it
// is reported in its place among the files and the rest goes on; so does a directory PATH in which no
// file matches (a mask that misses a kind of source should not pass unnoticed). The PATH "-" is
// standard input, whose document goes to standard output.
//
// With an output folder the documents go below it instead: a file PATH's at its top under the file's own
// name, a directory's at the same place below the folder as the file below the directory. The output
// folder is never walked itself, wherever it lies in a tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document_options.h"
#include "file_mask.h"

namespace vornikel::cli {

// The name standard input goes by on the command line and in messages, and the name standard output
// and its failures go by in messages.
inline constexpr std::string_view kStandardInput = "-";
inline constexpr std::string_view kStandardOutputName = "standaarduitvoer";

struct WorkItem {
    std::string path;
    std::string failure;       // when set: nothing to convert, this I/O failure is reported instead
    std::string output = {};   // where the document goes instead of beside the source; "-" is standard output
    bool makeFolder = false;   // in an output folder: its missing folders are made for it
    std::string notice = {};   // when set: nothing to convert and nothing failed, this is said instead
    std::string heading = {};  // written before the document, once the source is found to be text

    bool Convertible() const noexcept { return failure.empty() && notice.empty(); }
};

// Where the documents go when not beside their sources.
struct OutputFolder {
    std::string path;             // empty: beside their sources
    std::string suffix = ".htm";  // the documents' names end in this
};

std::vector<WorkItem> CollectWork(const std::vector<std::string>& paths, const FileMask& mask, bool recursive,
                                  const OutputFolder& into = {});

// For a list whose documents go into an output folder: the same file (device and inode) listed again
// for the same document is dropped, so it is converted once. Two different files for one document are
// a usage error, returned before anything is written (empty when there is none).
std::string KeepOneSourcePerDocument(std::vector<WorkItem>& work);

// Joins a directory and an entry name without doubling the slash.
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace vornikel::cli
