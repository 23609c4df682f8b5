// Every option of the command line, written once: its names, how it takes a value and its lines in
// --help. ParseArguments recognises options by this table and HelpText lists them from it, so the two
// cannot disagree (and neither can the bash completion and the manual page, which read --help).
#pragma once

#include <span>
#include <string_view>

namespace vornikel::cli {

// What ParseArguments does with an option once the table has recognised it.
enum class OptionId {
    kRtf,
    kHtml,
    kAnsi,
    kLatex,
    kNoWrap,
    kFragment,
    kInlineCss,
    kCss,
    kPdf,
    kMask,
    kRecursive,
    kOutput,
    kStdout,
    kOutputDir,
    kLineNumbers,
    kPascal,
    kFont,
    kSize,
    kStyle,
    kJobs,
    kHelp,
    kVersion,
    kEndOfOptions,
};

enum class OptionValue {
    kNone,
    // Attached (--mask=X; after a short name -jX) or the next argument.
    kRequired,
    // Optional and attached only: in "--pascal fpc" the fpc is a file.
    kAttached,
};

// Both programs parse every option (the other program's own are usage errors that say so); the help of
// each shows only what it takes.
enum class ShownBy { kBoth, kCli, kPdf };

struct OptionSpec {
    OptionId id;
    std::string_view longName;        // "--jobs"
    std::string_view shortName = {};  // "-j", or empty
    OptionValue value = OptionValue::kNone;
    std::string_view valueName = {};  // the value in the help: "N"
    std::string_view expects = {};    // what "optie -j verwacht ..." says when the value is missing
    // The help's lines right of the names, '\n' between them. {mask}, {document} and {paper} stand for
    // the default mask, the name -d gives a file's document, and the format read on paper.
    std::string_view help = {};
    ShownBy shownBy = ShownBy::kBoth;
    bool namesAlone = false;  // the names on a line of their own even where the help would fit beside them
};

// In the order of --help.
std::span<const OptionSpec> OptionTable() noexcept;

// The option called `name` ("--jobs" or "-j", without a value), or null.
const OptionSpec* FindOption(std::string_view name) noexcept;

}  // namespace vornikel::cli
