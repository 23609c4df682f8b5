// The sentences about a run's files that both programs say, in Dutch: a source that is no text, a
// conversion that failed, a folder that takes no documents. The engine reports failures as IoError
// values; here they become sentences, once, and each program only frames them (vornikel-cli as one
// diagnostic line after its name, the window in a dialog).
#pragma once

#include <string>
#include <string_view>

#include "platform.h"

namespace vornikel {
class IoError;
}

namespace vornikel::texts {

// A name (or any text from outside) in double quotes, escaped as in C where it would break the line or
// mislead a terminal: \n, \t and the like, other control characters as octal escapes (also those of
// UTF-8's second control block), and the quote and backslash themselves. Other bytes, those of names in
// no known encoding among them, pass as they are.
std::string QuotedName(std::string_view name);
// A name in double quotes as it is, for a dialog, which shows every character as text.
std::string PlainQuotedName(std::string_view name);

// How a program puts a sentence about a file: how it quotes names, and what separates the name the
// sentence is about from what is said of it.
struct Phrasing {
    std::string (*quote)(std::string_view name);
    std::string_view separator;
};
// One line: "NAME" kan niet worden gelezen: ...
inline constexpr Phrasing kOneLine{QuotedName, " "};
// A dialog: the name on a line of its own, the rest below it.
inline constexpr Phrasing kDialog{PlainQuotedName, "\r"};

// "NAME" is geen ASCII bestand.
std::string NotTextText(const Phrasing& phrasing, std::string_view name);

// The conversion of `name` into `document` (empty: none was being written) failed with `error`: which
// file (the source, the document or another) and the system's reason.
std::string ConversionFailedText(const Phrasing& phrasing, std::string_view name, const IoError& error,
                                 std::string_view document);
// A failure that is not an IoError (out of memory on an enormous line, say), `what` saying which.
std::string ConversionFailedText(const Phrasing& phrasing, std::string_view name, std::string_view what);

// Whether a document that could not be written for a failure of `kind` was refused by its folder, so that
// another folder is the remedy: no permission to write there or a read-only file system. Other failures,
// kNotPermitted among them (on Linux mostly one file's own: another user's in a sticky folder, or an
// immutable one), are said of the document itself.
bool FolderRefuses(platform::ErrorKind kind) noexcept;

// A folder on the way to `name`'s document in an output folder that could not be made or written into;
// `what` says which ("kan niet worden gemaakt", "kan niet worden beschreven").
std::string OutputFolderFailedText(const Phrasing& phrasing, std::string_view name, std::string_view folder,
                                   std::string_view what, std::string_view reason);
// The folder beside the sources refused a document: named, with the reason, and the way out.
std::string FolderRefusedText(const Phrasing& phrasing, std::string_view folder, std::string_view reason);

}  // namespace vornikel::texts
