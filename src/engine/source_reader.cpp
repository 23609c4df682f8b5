/*
 * Opens a source from memory, a file or a descriptor, settles its encoding and then supplies
 * buffers to the line splitter on demand. The opening functions fill the first buffer, and those
 * that yield a reader end in DetectEncoding, which has to run before a line is taken. From then on
 * the splitter pulls input through More, which also hands new bytes to a decision still open.
 * ReadWholeIfText goes its own way and gathers raw bytes without deciding an encoding.
 */
#include "source_reader.h"

#include <cstdint>

#include "io_error.h"
#include "platform.h"
#include "text_test.h"

namespace vornikel {

namespace {

// substr stops at the end of the view, so a source shorter than kTextTestBytes is tested whole; an
// empty one fails.
bool IsText(std::string_view first) noexcept { return IsTextSample(first.substr(0, kTextTestBytes)); }

}  // namespace

SourceReader SourceReader::FromMemory(std::string_view bytes, bool countLines) {
    SourceReader r;
    r.input_.Stop();  // nothing more to read beyond these bytes
    r.DetectEncoding(bytes, -1, false, countLines);
    return r;
}

SourceReader SourceReader::OpenFile(const std::string& name, bool countLines, bool decideLate) {
    SourceReader r;
    const std::int64_t got = r.input_.OpenFile(name);
    if (got < 0) throw IoError(name, platform::LastError());
    r.DetectEncoding(std::string_view(r.input_.Buffer(), static_cast<std::size_t>(got)), r.input_.Fd(), false,
                     countLines, decideLate);
    return r;
}

bool SourceReader::FirstBytesAreText(const std::string& name) noexcept {
    try {
        detail::SourceInput input;
        const std::int64_t got = input.OpenFile(name, kTextTestBytes);
        // The sign is tested before the cast, since a negative result would turn into a huge
        // length.
        return got >= 0 && IsText(std::string_view(input.Buffer(), static_cast<std::size_t>(got)));
    } catch (...) {  // no memory for the buffer: not to be converted either
        return false;
    }
}

std::optional<SourceReader::Started> SourceReader::StartText(const std::string& name, int fd) {
    Started s;
    std::size_t got = 0;
    if (fd < 0) {
        const std::int64_t n = input_.OpenFile(name);
        if (n < 0) return std::nullopt;
        got = static_cast<std::size_t>(n);
        s.rest = input_.Fd();
    } else {
        // s.rest may come back different from input_.Fd(); ReadText takes that difference as the
        // sign that a copy is needed.
        got = input_.OpenDescriptor(fd, name, s.rest);
    }
    s.first = std::string_view(input_.Buffer(), got);
    if (!IsText(s.first)) return std::nullopt;
    return s;
}

std::optional<SourceReader> SourceReader::OpenText(const std::string& name, bool countLines, bool decideLate) {
    std::optional<SourceReader> r(SourceReader{});
    const std::optional<Started> s = r->StartText(name, -1);
    if (!s) return std::nullopt;
    r->DetectEncoding(s->first, s->rest, false, countLines, decideLate);
    return r;
}

std::optional<SourceReader> SourceReader::ReadText(int fd, const std::string& name, bool countLines, bool decideLate) {
    std::optional<SourceReader> r(SourceReader{});
    const std::optional<Started> s = r->StartText(name, fd);
    if (!s) return std::nullopt;
    // A stream cannot be read twice: it is copied while the encoding is decided.
    r->DetectEncoding(s->first, s->rest, s->rest != r->input_.Fd(), countLines, decideLate);
    return r;
}

std::optional<std::string> SourceReader::ReadWholeIfText(const std::string& name, int fd) {
    SourceReader r;
    const std::optional<Started> s = r.StartText(name, fd);
    if (!s) return std::nullopt;
    std::string bytes(s->first);
    if (s->rest >= 0 && !r.input_.Finished()) {
        for (;;) {
            const std::size_t had = bytes.size();
            // The string grows by a full chunk and is cut back to what arrived: with 100 bytes
            // held and 40 read it ends at 140. A short read does not end the loop, only a read of
            // 0 does.
            bytes.resize(had + detail::kChunk);
            const std::int64_t got = platform::Read(s->rest, bytes.data() + had, detail::kChunk);
            if (got < 0) throw IoError(name, platform::LastError());
            bytes.resize(had + static_cast<std::size_t>(got));
            if (got == 0) break;
        }
    }
    return bytes;
}

void SourceReader::DetectEncoding(std::string_view first, int in, bool spool, bool countLines, bool decideLate) {
    lines_.Show(first.data(), first.size());
    const detail::EncodingDecision::Start start =
        encoding_.DecideFirst(input_, first, in, spool, countLines, decideLate);
    // Reading again replaces the buffer shown above, so it comes before the skip; otherwise the
    // mark's three bytes would be skipped in the wrong buffer.
    if (start.readAgain) More();
    if (start.bom) lines_.Skip(3);
}

bool SourceReader::More() {
    if (input_.Finished()) return false;
    std::size_t got = 0;
    if (!input_.Read(got)) return false;
    lines_.Show(input_.Buffer(), got);
    // Runs before the splitter gets control back, so lines cut from this buffer already have their
    // encoding.
    if (encoding_.Undecided()) encoding_.DecideFrom(input_, std::string_view(input_.Buffer(), got));
    return got > 0;
}

}  // namespace vornikel
