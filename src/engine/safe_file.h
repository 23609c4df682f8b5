// Writing a document without ever leaving half of one behind: the bytes go to a temporary file in the
// target's directory, which is renamed over the target only once everything is written and closed.
// A failure on the way removes the temporary file; an older document of the same name stays intact,
// and a symbolic link at the target's name is replaced, never written through.
#pragma once

#include <string>
#include <string_view>

#include "output_buffer.h"
#include "write_all.h"

namespace vornikel {

// Buffered writing to a file descriptor; throws IoError (naming `label`) when a write fails.
class FdWriter {
public:
    FdWriter(int fd, std::string label);
    FdWriter(const FdWriter&) = delete;
    FdWriter& operator=(const FdWriter&) = delete;

    // The buffer to append to directly; call Flushed() after appending.
    OutputBuffer& Buffer() noexcept { return buffer_; }
    void Flushed() {
        if (buffer_.size() >= kFlushAt) Flush();
    }
    void Flush();
    // Flushes the buffer, then writes `bytes` straight through: for a document made whole elsewhere.
    void Write(std::string_view bytes);
    // Puts `head` in place of the first `oldSize` bytes written, moving the rest and leaving the
    // descriptor at the new end: for a document whose head could not be known when it was written.
    // Only for a file opened for reading and writing whose document starts at its offset 0 (SafeFile's).
    void ReplaceHead(std::size_t oldSize, std::string_view head);
    int Fd() const noexcept { return fd_; }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    int fd_;
    std::string label_;
    OutputBuffer buffer_;
};

class SafeFile {
public:
    // Creates the temporary file beside `target`; throws IoError naming `target`. `longWrite`: the
    // document takes a while to write (a large source); its temporary file then has no name until it is
    // complete, where the file system allows it, so that not even a killed run leaves it behind. Linking
    // it in costs a few microseconds, a few percent of a run over a tree of small files, whose documents
    // are written in moments.
    explicit SafeFile(std::string target, bool longWrite = false);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    FdWriter& Writer() noexcept { return writer_; }
    // Flushes, closes and renames over the target; throws IoError naming the target.
    void Commit();

private:
    void Discard() noexcept;

    std::string target_;
    std::string tempName_;  // empty while the temporary file has no name
    FdWriter writer_;
    bool open_ = true;
};

}  // namespace vornikel
