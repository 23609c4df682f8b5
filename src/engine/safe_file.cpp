#include "safe_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "io_error.h"
#include "platform.h"

namespace vornikel {

FdWriter::FdWriter(int fd, std::string label) : fd_(fd), label_(std::move(label)) {
    buffer_.Grow(0, kFlushAt + (kFlushAt >> 2));
}

void FdWriter::Flush() {
    if (!WriteAll(fd_, buffer_.View())) throw IoError(label_, platform::LastError());
    buffer_.clear();
}

void FdWriter::Write(std::string_view bytes) {
    Flush();
    if (!WriteAll(fd_, bytes)) throw IoError(label_, platform::LastError());
}

void FdWriter::ReplaceHead(std::size_t oldSize, std::string_view head) {
    Flush();
    using platform::Offset;
    const Offset end = platform::Position(fd_);
    if (end < 0) throw IoError(label_, platform::LastError());
    if (static_cast<std::size_t>(end) < oldSize)
        throw IoError(label_, platform::ErrorFor(platform::ErrorKind::kInvalid));
    const auto from = static_cast<Offset>(oldSize);
    const auto to = static_cast<Offset>(head.size());
    const Offset rest = end - from;
    if (from != to) {
        // The rest moves by a piece at a time: towards the start from its first piece, towards the end
        // from its last, so that no piece is written over before it is read.
        constexpr Offset kPiece = 1 << 18;
        const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
        for (Offset done = 0; done < rest;) {
            const Offset n = std::min(kPiece, rest - done);
            const Offset at = to < from ? done : rest - done - n;
            if (!platform::ReadAllAt(fd_, piece.get(), static_cast<std::size_t>(n), from + at) ||
                !platform::WriteAllAt(fd_, std::string_view(piece.get(), static_cast<std::size_t>(n)), to + at)) {
                throw IoError(label_, platform::LastError());
            }
            done += n;
        }
    }
    if (!platform::WriteAllAt(fd_, head, 0)) throw IoError(label_, platform::LastError());
    const Offset newEnd = to + rest;
    if ((newEnd < end && !platform::Truncate(fd_, newEnd)) || !platform::SetPosition(fd_, newEnd)) {
        throw IoError(label_, platform::LastError());
    }
}

namespace {

int CreateTemp(const std::string& target, std::string& tempName, bool unnamed) {
    const platform::Handle h = platform::CreateTemporaryBeside(target, unnamed, tempName);
    if (h == platform::kNoHandle) throw IoError(target, platform::LastError());
    return h;
}

}  // namespace

SafeFile::SafeFile(std::string target, bool longWrite)
    : target_(std::move(target)), writer_(CreateTemp(target_, tempName_, longWrite), target_) {}

SafeFile::~SafeFile() { Discard(); }

void SafeFile::Discard() noexcept {
    if (open_) {
        platform::Close(writer_.Fd());
        open_ = false;
    }
    if (!tempName_.empty()) {
        platform::Remove(tempName_);
        tempName_.clear();
    }
}

void SafeFile::Commit() {
    try {
        writer_.Flush();
    } catch (...) {
        Discard();
        throw;
    }
    const auto fail = [this](platform::Error error) {
        Discard();
        throw IoError(target_, error);
    };
    if (tempName_.empty()) {
        // Unnamed so far: a name beside the target first, which the rename then moves over it.
        if (!platform::NameTemporary(writer_.Fd(), target_, tempName_)) fail(platform::LastError());
    }
    open_ = false;
    // close() reports delayed write errors (NFS, full disks); a document is only good if it succeeded.
    if (!platform::CloseChecked(writer_.Fd())) fail(platform::LastError());
    if (!platform::Replace(tempName_, target_)) fail(platform::LastError());
    tempName_.clear();
}

}  // namespace vornikel
