// What the engine and the command line ask of the operating system, in one place: opening and reading a
// source, writing a document safely (a temporary file beside the target, then put in its place), walking a
// folder, standard input and output, whether two names are the same file, whether an output is a terminal,
// how many processors are ours, and the system's errors as values of our own. platform_posix.cpp answers
// for Linux; another system needs another answer to this header and nothing else.
//
// A call that fails returns kNoHandle, -1 or false and leaves its error for LastError(), which is read
// before anything else asks the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string.h>  // memrchr, where the C library has it
#include <string>
#include <string_view>

namespace vornikel::platform {

// An open file: a descriptor on POSIX.
using Handle = int;
inline constexpr Handle kNoHandle = -1;
inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;
inline constexpr Handle kStandardError = 2;
// A position in a file, in bytes.
using Offset = std::int64_t;

// The failures the programs tell apart or name; kOther for the rest.
enum class ErrorKind {
    kNone,
    kNotFound,
    kAccessDenied,
    kNotPermitted,
    kExists,
    kIsADirectory,
    kNotADirectory,
    kNameTooLong,
    kNoSpace,
    kQuotaExceeded,
    kReadOnly,
    kLinkLoop,
    kInputOutput,
    kTooManyOpen,
    kBadHandle,
    kNoMemory,
    kTooLarge,
    kInvalid,
    kInterrupted,
    kOther,
};

// A failure: its kind, and the system's own number for it (what "systeemfout N" shows).
struct Error {
    ErrorKind kind = ErrorKind::kNone;
    int code = 0;
};

// The error of the system's number `code`.
Error ErrorOf(int code) noexcept;
// The error the last failed call on this thread left.
Error LastError() noexcept;
// Leaves `kind` as the error for LastError(): for a failure found by our own test rather than the system.
void SetLastError(ErrorKind kind) noexcept;
// The system's own description of `code`, untranslated (the key of the C library's catalogue), or null.
const char* Description(int code) noexcept;
// The system's number for a kind, where one kind is one number; 0 for kNone and kOther.
int CodeOf(ErrorKind kind) noexcept;
// The error of `kind`, with the system's number for it.
Error ErrorFor(ErrorKind kind) noexcept;

enum class FileType { kFile, kDirectory, kLink, kPipe, kSocket, kOther };

// Which file a name leads to: equal for two names of the same file.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileInfo {
    FileType type = FileType::kOther;
    Offset size = 0;
    FileId id;
};

// What `path` is; `followLinks` false describes a symbolic link itself.
bool InfoOf(const std::string& path, FileInfo& info, bool followLinks = true) noexcept;
bool InfoOf(Handle h, FileInfo& info) noexcept;

// Opens an existing file for reading. `nonBlocking`: a FIFO put in a file's place cannot hang the open.
Handle OpenForReading(const std::string& path, bool nonBlocking = false) noexcept;
// Opens an existing file (a device, a named pipe) for writing into it as it is.
Handle OpenForWriting(const std::string& path) noexcept;
// A new handle on the same open file, which its taker closes.
Handle Duplicate(Handle h) noexcept;
void Close(Handle h) noexcept;
// Closes, reporting the delayed write errors (NFS, full disks) that only closing reveals.
bool CloseChecked(Handle h) noexcept;

// Reads at most `n` bytes: how many, 0 at the end, -1 on failure. Waits where a non-blocking handle has
// nothing yet and goes on after a signal.
std::int64_t Read(Handle h, char* to, std::size_t n) noexcept;
// Reads at most `n` bytes from `at`, leaving the handle's position as it is.
std::int64_t ReadAt(Handle h, char* to, std::size_t n, Offset at) noexcept;
// All of `n` bytes from `at` (false when the file ends first: kInputOutput).
bool ReadAllAt(Handle h, char* to, std::size_t n, Offset at) noexcept;
// Writes all of `bytes` at `at`, leaving the handle's position as it is.
bool WriteAllAt(Handle h, std::string_view bytes, Offset at) noexcept;
// The handle's position, or -1.
Offset Position(Handle h) noexcept;
bool SetPosition(Handle h, Offset at) noexcept;
bool Truncate(Handle h, Offset size) noexcept;
// Asks for a pipe's buffer of `bytes`, so that a fast writer wakes its reader less often; a refusal is
// no failure.
void WidenPipe(Handle h, std::size_t bytes) noexcept;

bool IsTerminal(Handle h) noexcept;
// The processors this process may run on (its affinity, not the machine's total); at least 1.
unsigned ProcessorCount() noexcept;
// The process's own number, for telling its temporary names from another's.
std::uint64_t ProcessId() noexcept;

// A temporary file in `folder` that nobody else can see and that vanishes with its handle, even when the
// process is killed, where the file system allows it (else named and removed at once).
Handle CreateHiddenTemporary(const std::string& folder) noexcept;
// Creates a new temporary file beside `target`, for reading and writing, with an ordinary document's
// permissions. `unnamed`, and where the file system allows it, it has no name until NameTemporary;
// else `name` is set to its name at once.
Handle CreateTemporaryBeside(const std::string& target, bool unnamed, std::string& name) noexcept;
// Gives the unnamed temporary file `h` a fresh name beside `target`, set in `name`.
bool NameTemporary(Handle h, const std::string& target, std::string& name) noexcept;
// The folder a file's path lies in: "a/b" for "a/b/c", "." for a bare name, "/" for "/c".
std::string FolderOf(const std::string& path);
// Puts the file `from` in place of `to` at once: `to` is the old file or the new, never half of one.
bool Replace(const std::string& from, const std::string& to) noexcept;
bool Remove(const std::string& path) noexcept;
bool MakeFolder(const std::string& path) noexcept;

// An open folder, read one entry at a time.
class Folder {
public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    bool Open(const std::string& path) noexcept;
    // The next entry's name (valid until the next call) and, where the folder says so at no cost, its
    // type (else `known` is false). False at the end, and on failure, which LastError() then tells apart
    // (kNone at the end).
    bool Next(std::string_view& name, FileType& type, bool& known) noexcept;
    // What the entry `name` is; `followLinks` false describes a symbolic link itself. kOther when that
    // cannot be told (a link that leads nowhere).
    FileType TypeOf(std::string_view name, bool followLinks) const noexcept;

private:
    void* dir_ = nullptr;
};

// The last `c` among `n` bytes at `p`, or null. In the line splitter's hot path: the C library's vector
// search where it has one.
inline const char* FindLast(const char* p, char c, std::size_t n) noexcept {
#if defined(__GLIBC__)
    return static_cast<const char*>(::memrchr(p, c, n));
#else
    while (n > 0) {
        if (p[--n] == c) return p + n;
    }
    return nullptr;
#endif
}

}  // namespace vornikel::platform
