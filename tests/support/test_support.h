// Helpers shared by the test suites: a temporary directory, whole-file reading and writing, the text an
// HTML document shows, and what the engine makes of a source held in memory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vornikel::test {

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

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Strips tags and undoes the three entities of an HTML document's <pre><code> block: what the reader
// of the page sees as text, one string per line. Throws std::runtime_error when the block holds any
// other tag or entity, a raw '<' or '>', or bold and comment tags that nest or are left open.
std::string HtmlBodyText(std::string_view document);

// The whole document of `source` held in memory, from a fresh engine, in RTF or HTML.
std::string ConvertedText(std::string_view source, bool rtf);

// The source's lines as the engine's reader splits them, each followed by CR LF: the text a document of
// it must show.
std::string SourceLines(std::string_view source);

}  // namespace vornikel::test
