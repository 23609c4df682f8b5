// Reads a source as lines: a line ends at CR LF, CR or LF; byte 26 ends the input where it stands; a last
// line without a line end counts like the others. Memory stays at one read buffer plus the longest line.
//
// Before the first line it knows the source's encoding: UTF-8 when it begins with the byte-order mark
// (which is then skipped), or when its bytes from 128 up all form valid UTF-8 (at least one such
// character); otherwise 8-bit. A file too large for one buffer is read twice for that: once to decide,
// once to convert.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornikel {

class SourceReader {
public:
    // Opens `name` for reading; throws IoError when it cannot be opened or read, or is not a regular
    // file (a pipe or device would block or never end).
    static SourceReader OpenFile(const std::string& name);
    // The same for a source that must first pass the text test (text_test.h) on its first bytes: empty
    // when it does not, or when it cannot be opened or its first bytes read; that is the test's answer.
    static std::optional<SourceReader> OpenText(const std::string& name);
    // A source held in memory; the bytes must outlive the reader.
    static SourceReader FromMemory(std::string_view bytes);

    SourceReader(SourceReader&& other) noexcept;
    SourceReader& operator=(SourceReader&&) = delete;
    ~SourceReader();

    bool Utf8() const noexcept { return utf8_; }

    // The next line, without its line end; the view stays valid until the next call. False at the end.
    bool NextLine(std::string_view& line);

private:
    SourceReader() = default;
    // Opens the file and reads its first buffer; false (with errno set) on failure.
    bool Open(const std::string& name);
    bool Fill();
    void DetectEncoding();

    int fd_ = -1;
    std::string name_;
    std::string storage_;     // read buffer (files)
    const char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string partial_;     // a line that crosses buffer refills
    bool partialPending_ = false;
    bool skipLf_ = false;     // the last line ended in CR: a following LF belongs to it
    bool finished_ = false;   // end of file or byte 26 reached
    bool utf8_ = false;
};

}  // namespace vornikel
