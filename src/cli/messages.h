// Every text vornikel-cli (and `vornikel --pdf`) shows to people, in Dutch like the rest of the program.
// The sentences about files and looks that the window says as well come from src/texts; here they are
// framed as diagnostics of the GNU form: one line each, the program's name first ("vornikel-cli: "),
// names in double quotes with control characters escaped.
#pragma once

#include <string>

#include "program.h"
#include "run_texts.h"

namespace vornikel {
class IoError;
}

namespace vornikel::cli {

// The program whose name the diagnostics begin with (vornikel-cli until set). A process runs one program,
// so RunCommandLine sets it once, before the first message; the workers only read it.
void SetProgram(Program program) noexcept;
Program CurrentProgram() noexcept;

std::string VersionText(Program program = Program::kCli);
// What every diagnostic line begins with: the program's name and ": ".
std::string DiagnosticPrefix();
// The usage error line plus the usage and a pointer to --help.
std::string UsageErrorText(const std::string& error);

// Names in double quotes, escaped where they would break the line or mislead a terminal (run_texts.h).
using texts::QuotedName;

// A file that is not text: "NAME" is geen ASCII bestand.
std::string NotTextMessage(const std::string& name);
// A conversion of `name` into `document` that failed: which file (the source, the document or another)
// and the system's reason.
std::string ConversionFailedMessage(const std::string& name, const IoError& error, const std::string& document);
// A failure that is not an IoError (out of memory on an enormous line, say).
std::string ConversionFailedMessage(const std::string& name, const std::string& what);
// A path on the command line or a directory entry that cannot be looked at.
std::string CannotReadMessage(const std::string& name, const std::string& reason);
std::string CannotReadDirectoryMessage(const std::string& name, const std::string& reason);
// A directory PATH whose walk found no file that matches the mask.
std::string NoMatchingFilesMessage(const std::string& dir, const std::string& mask, bool recursive);

// A folder on the way to `name`'s document in the output folder (the output folder itself, one above it
// or one below it) that could not be made or written into; `what` says which.
std::string OutputFolderFailedMessage(const std::string& name, const std::string& folder, const std::string& what,
                                      const std::string& reason);
// The usage error for two different sources whose documents would have the same name.
std::string SameDocumentError(const std::string& first, const std::string& second, const std::string& document);

std::string ProgressText(std::size_t done, std::size_t total);
// A LaTeX document with characters pdflatex cannot set, said once per run.
std::string LuaLatexNotice(const std::string& document);

}  // namespace vornikel::cli
