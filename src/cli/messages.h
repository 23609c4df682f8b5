// Every text vornikel-cli shows to people, in Dutch like the rest of the program. The engine reports
// failures as IoError values; only here do they become sentences.
#pragma once

#include <string>

namespace vornikel {
class IoError;
}

namespace vornikel::cli {

std::string HelpText();
std::string VersionText();
// The usage error line plus a pointer to --help.
std::string UsageErrorText(const std::string& error);

// "NAME", a line break and "is geen ASCII bestand.", as the window says it.
std::string NotTextMessage(const std::string& name);
// A conversion of `name` into `document` that failed: which file (the source, the document or another)
// and the system's reason.
std::string ConversionFailedMessage(const std::string& name, const IoError& error, const std::string& document);
// A failure that is not an IoError (out of memory on an enormous line, say).
std::string ConversionFailedMessage(const std::string& name, const std::string& what);
// A path on the command line or a directory entry that cannot be looked at.
std::string CannotReadMessage(const std::string& name, const std::string& reason);
std::string CannotReadDirectoryMessage(const std::string& name, const std::string& reason);

// A folder on the way to `name`'s document in the output folder (the output folder itself, one above it
// or one below it) that could not be made or written into; `what` says which.
std::string OutputFolderFailedMessage(const std::string& name, const std::string& folder, const std::string& what,
                                      const std::string& reason);
// The usage error for two different sources whose documents would have the same name.
std::string SameDocumentError(const std::string& first, const std::string& second, const std::string& document);

std::string ProgressText(std::size_t done, std::size_t total);

}  // namespace vornikel::cli
