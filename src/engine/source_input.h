// Where a SourceReader's bytes come from (source_reader.h): opening a file or taking a descriptor, the read
// buffer kept in a per-thread pool, and the spool, an unlinked temporary file that keeps what was read
// ahead of a stream until it is read again. SourceInput owns its descriptor and buffer and moves with
// them; what the bytes mean (encoding_decision.h) and where their lines end (line_splitter.h) is not its
// business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform.h"

namespace vornikel::detail {

// The read buffer's size.
inline constexpr std::size_t kChunk = 1 << 18;

// A descriptor of ours: closed when replaced or when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { Reset(); }

    int Get() const noexcept { return fd_; }
    void Reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};

// A read buffer of kChunk bytes, which starts on a page (source_input.cpp says why). Taken from the
// thread's pool and given back to it when its owner goes.
class PooledBuffer {
public:
    static PooledBuffer Take();

    PooledBuffer() = default;
    PooledBuffer(PooledBuffer&&) noexcept = default;
    PooledBuffer& operator=(PooledBuffer&& other) noexcept {
        GiveBack();
        bytes_ = std::move(other.bytes_);
        return *this;
    }
    ~PooledBuffer() { GiveBack(); }

    char* Get() const noexcept { return bytes_.get(); }

    struct PageAlignedDelete {
        void operator()(char* p) const noexcept;
    };
    using Bytes = std::unique_ptr<char[], PageAlignedDelete>;

private:
    explicit PooledBuffer(Bytes bytes) noexcept : bytes_(std::move(bytes)) {}
    void GiveBack() noexcept;
    Bytes bytes_;
};

// $TMPDIR, or /tmp.
std::string TemporaryDirectory();

class SourceInput {
public:
    // The source's name, for errors.
    const std::string& Name() const noexcept { return name_; }
    // The read buffer (once the first read took one).
    char* Buffer() const noexcept { return buffer_.Get(); }
    // The descriptor read next: the file, or the spool before the stream.
    int Fd() const noexcept { return fd_.Get(); }
    int Stream() const noexcept { return stream_; }
    // Nothing more to read.
    bool Finished() const noexcept { return finished_; }

    // Opens the regular file `name` (a pipe or device would block or never end) and reads at least the
    // text test's bytes of it, at most `most`: how many, or -1 (platform::LastError() says why).
    std::int64_t OpenFile(const std::string& name, std::size_t most = SIZE_MAX);
    // Takes `fd` (standard input) from where it stands and reads its first bytes: a regular file at least
    // the text test's, a stream a whole buffer, so that a short one stays in memory. How many; `rest` is
    // then the descriptor the rest is read from, -1 when there is none. Throws IoError naming `name`.
    std::size_t OpenDescriptor(int fd, const std::string& name, int& rest);
    // The next buffer's bytes, from the descriptor and then from the stream: false when there is nothing
    // left to read from; else `got` says how many, 0 at the end (then Finished). Throws IoError naming the
    // source.
    bool Read(std::size_t& got);
    // Nothing more is read (byte 26 ends the source).
    void Stop() noexcept;

    // A new spool, beginning with `first`, takes the descriptor's place: what is read ahead of a stream
    // is copied to it, and it is read (Read) before the stream goes on. Returns its directory, for errors.
    std::string StartSpool(std::string_view first);
    // The stream read on after the descriptor's end (not ours to close); -1: none.
    void ReadOnFrom(int stream) noexcept { stream_ = stream; }
    // The descriptor back to the source's start; the spool's to its start (errors name `dir`).
    void Rewind();
    void RewindSpool(const std::string& dir);

private:
    // Reads from `fd` into a pooled buffer until it holds `enough` bytes or the input ends, at most `most`
    // bytes in all: how many, or -1 (platform::LastError() says why).
    std::int64_t ReadFirst(int fd, std::size_t enough, std::size_t most = SIZE_MAX);

    UniqueFd fd_;
    platform::Offset start_ = 0;  // where the source begins in fd_ (standard input need not be at 0)
    std::string name_;
    PooledBuffer buffer_;
    int stream_ = -1;  // the stream read on after fd_'s end (not ours to close)
    bool finished_ = false;
};

}  // namespace vornikel::detail
