// The command-line programs' whole run, Qt-free: vornikel-cli (RTF and HTML) and `vornikel --pdf`, whose
// converter draws each PDF from the RTF document. Parses the command line, lists the files, converts
// them on one or more threads and reports in Dutch on standard error; the documents land beside the
// sources (or below the folder -d names), standard input's on standard output, or one source's where -o
// names.
#pragma once

#include "batch.h"
#include "program.h"

namespace vornikel::cli {

enum ExitStatus : int { kAllConverted = 0, kSomeNotText = 1, kFailure = 2 };

// Runs the command line of `program` and returns its exit status: 0 all converted, 1 some files were not
// text, 2 a usage error or an input/output failure. `convert` makes each document (empty:
// TParserEngine::ConvertIfText, the RTF or HTML document itself); Program::kPdf needs one, since the
// engine makes no PDF. It is called on worker threads with -j.
int RunCommandLine(int argc, const char* const* argv, Program program, const Converter& convert = {});

}  // namespace vornikel::cli
