// Helpers shared by the test suites: a temporary directory, whole-file reading and writing, the text an
// HTML document shows, and what the engine makes of a source held in memory.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document_options.h"

namespace vornikel::test {

// The format a table's `rtf` column stands for.
constexpr OutputFormat FormatOf(bool rtf) noexcept { return rtf ? OutputFormat::kRtf : OutputFormat::kHtml; }

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A stream to read, as standard input from a pipe is: a thread writes `bytes` into the pipe and closes
// it, after `delay` when given (the reader then finds nothing yet). `nonBlocking`: the reading end is
// left non-blocking, as some callers leave standard input.
class Pipe {
public:
    explicit Pipe(std::string bytes, std::chrono::milliseconds delay = {}, bool nonBlocking = false);
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int Fd() const { return read_; }

private:
    int read_ = -1;
    std::jthread writer_;
};

// Makes a named pipe (a FIFO) at `path`: a file that a reader or writer must never hang on. False when
// it could not be made.
bool MakeFifo(const std::filesystem::path& path);

// `diff -u` of the file at `expectedPath` and the text `actual`, cut short past 8,000 bytes, so that one
// inserted line shows as one line.
std::string UnifiedDiff(const std::string& expectedPath, const std::string& actual);

std::string ReadFile(const std::filesystem::path& path);
// The standard output of the shell command `command`, or nothing when it could not run or failed.
std::optional<std::string> CommandOutput(const std::string& command);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The names in a directory (not recursive), sorted.
std::vector<std::string> Names(const std::filesystem::path& dir);

// Strips tags and undoes the three entities of an HTML document's <pre><code> block: what the reader
// of the page sees as text, one string per line. Throws std::runtime_error when the block holds any
// other tag or entity, a raw '<' or '>', or bold and comment tags that nest or are left open.
// `lineNumbers`: line number spans are allowed too, and their text is kept.
// `pascalSpans`: the spans of the Pascal reading (directive, string, number, asm) are markup too.
std::string HtmlBodyText(std::string_view document, bool lineNumbers = false, bool pascalSpans = false);

// A document with line numbers taken apart: each line's number as written (padding and the space after
// it included), and the document with the numbers' markup taken out, which must be the document written
// without line numbers. Throws std::runtime_error when the numbers' markup is not where it belongs.
struct NumberedDocument {
    std::vector<std::string> numbers;
    std::string withoutNumbers;
};
NumberedDocument SplitLineNumbers(std::string_view document, bool rtf);
// The numbers a document of `lines` lines must show: 1 to `lines`, right-aligned, each with a space.
std::vector<std::string> ExpectedLineNumbers(std::size_t lines);

// The whole document of `source` held in memory, from a fresh engine, in RTF or HTML.
std::string ConvertedText(std::string_view source, bool rtf);
std::string ConvertedText(std::string_view source, const DocumentOptions& options);

// The source's lines as the engine's reader splits them, each followed by CR LF: the text a document of
// it must show.
std::string SourceLines(std::string_view source);

}  // namespace vornikel::test
