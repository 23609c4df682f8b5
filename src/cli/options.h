// The command line of vornikel-cli and `vornikel --pdf`, parsed into Options by the option table
// (option_table.h). Parsing never prints: it returns either the options, a request for help or the
// version, or a usage error in Dutch, which RunCommandLine shows.
//
// Without a PATH, standard input is read as the PATH "-" when it is a pipe or a file (something was
// meant to come in), and a usage error is given when it is a terminal or anything else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document_options.h"
#include "file_mask.h"
#include "program.h"

namespace vornikel::cli {

inline constexpr const char* kDefaultMask = kPascalSourcesMask;
// More workers than this cannot help on any machine we run on; a typo like -j 1000000 is an error.
inline constexpr unsigned kMaxJobs = 1024;
// The suffix of the documents `vornikel --pdf` makes.
inline constexpr std::string_view kPdfSuffix = ".pdf";

struct Options {
    // Css: print the style rules of the documents' look (--css) instead of converting.
    enum class Action { Convert, Help, Version, UsageError, Css };

    Action action = Action::Convert;
    std::string error;  // the usage error, when action is UsageError

    // What every document looks like (for PDF: its RTF document, from which the PDF is drawn).
    DocumentOptions documents;
    // The documents' names end in this: ".rtf", ".htm" or ".pdf".
    std::string suffix;
    std::string mask = kDefaultMask;
    bool recursive = false;
    // The one source's document goes here instead of beside it; "-" is standard output, empty beside.
    std::string output;
    std::string outputOption;  // the option that set it (-o, --output or --stdout), for messages
    // The documents go below this folder instead of beside their sources (empty: beside). A file named
    // on the command line lands at its top, a directory's tree is mirrored below it.
    std::string outputDir;
    std::string outputDirOption;  // -d or --output-dir, for messages
    unsigned jobs = 0;            // 0: one per core
    std::vector<std::string> paths;
};

// `inputWaiting`: standard input is a pipe or a file, read when no PATH is given. For Program::kPdf the
// command line is that of `vornikel --pdf`: --pdf is taken, --rtf and --html are usage errors, and the
// documents are RTF named PATH.pdf.
Options ParseArguments(int argc, const char* const* argv, bool inputWaiting, Program program = Program::kCli);

// The number of cores this process may run on.
unsigned DefaultJobs();

}  // namespace vornikel::cli
