// Reads a source as lines: a line ends at CR LF, CR or LF; byte 26 ends the input where it stands; a last
// line without a line end counts like the others. Memory stays at one read buffer plus the longest line.
//
// Before the first line it knows the source's encoding: UTF-8 when it begins with the byte-order mark
// (which is then skipped), or when its bytes from 128 up all form valid UTF-8 (at least one such
// character); otherwise 8-bit. A file too large for one buffer is read twice for that: once to decide,
// once to convert. Asked to, it also counts the lines before the first one is read (line numbers need
// the widest number first); a large file's counting shares the encoding's pass.
//
// A caller whose output differs between the encodings only where it can still follow the decision (RTF
// in the lines with a byte from 128 up, HTML in a head it can write again) may let a file decide late:
// while its bytes are ASCII, Utf8() says false and reading goes on; the read that brings the first byte
// from 128 up decides from there on, before any line of it is given out. An ASCII file is then read once,
// and of a stream only what that decision reads ahead is copied aside.
//
// Standard input is read the same way. A stream cannot be read twice, so what the first pass reads of one
// larger than the read buffer is copied to an unlinked temporary file in $TMPDIR (or /tmp), which the
// second reads before it reads on from the stream: memory stays as for a file, and no file is left behind
// whatever happens. The first pass ends as soon as its questions are answered (an invalid byte makes the
// source 8-bit), so only that much is copied.
//
// The reader joins three parts, each with one job: SourceInput opens the source, reads it into a pooled
// buffer and keeps a stream's spool (source_input.h); EncodingDecision answers the first pass's questions
// (encoding_decision.h); LineSplitter cuts the buffers into lines (line_splitter.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "encoding_decision.h"
#include "line_splitter.h"
#include "source_input.h"

namespace vornikel {

class SourceReader final : private detail::LineSplitter::Input {
public:
    // Opens `name` for reading; throws IoError when it cannot be opened or read, or is not a regular
    // file (a pipe or device would block or never end).
    // `countLines`: LineCount() is wanted. `decideLate`: the encoding may be decided late (above); not
    // with `countLines`.
    static SourceReader OpenFile(const std::string& name, bool countLines = false, bool decideLate = false);
    // The same for a source that must first pass the text test (text_test.h) on its first bytes: empty
    // when it does not, or when it cannot be opened or its first bytes read; that is the test's answer.
    static std::optional<SourceReader> OpenText(const std::string& name, bool countLines = false,
                                                bool decideLate = false);
    // The source on an open descriptor (standard input) from where it stands to its end, with the text
    // test: empty when its first bytes fail it (nothing, or a control byte). Throws IoError naming `name`
    // when the descriptor cannot be read, or naming the temporary directory when the copy fails.
    static std::optional<SourceReader> ReadText(int fd, const std::string& name, bool countLines = false,
                                                bool decideLate = false);
    // The whole source as bytes, read as OpenText (fd < 0: the file `name`) or ReadText (fd >= 0) reads
    // it, with the same text test: empty when it fails. Throws IoError naming `name` as they do.
    static std::optional<std::string> ReadWholeIfText(const std::string& name, int fd = -1);
    // The text test alone (IsAsciiFile): whether `name` opens as a source and its first bytes pass. Any
    // failure is the answer false; nothing is thrown.
    static bool FirstBytesAreText(const std::string& name) noexcept;
    // A source held in memory; the bytes must outlive the reader.
    static SourceReader FromMemory(std::string_view bytes, bool countLines = false);

    SourceReader(SourceReader&&) noexcept = default;
    SourceReader& operator=(SourceReader&&) = delete;
    ~SourceReader() = default;

    // Decided late, it may turn true at a call of NextLine or NextLines, before the line that needs it.
    bool Utf8() const noexcept { return encoding_.Utf8(); }
    // The number of lines NextLine will give; known when asked for at opening.
    std::size_t LineCount() const noexcept { return encoding_.LineCount(); }
    // The whole source came with the first read: it is no larger than the read buffer.
    bool InOneBuffer() const noexcept { return encoding_.OneBuffer(); }

    // The next line, without its line end; the view stays valid until the next call. False at the end.
    bool NextLine(std::string_view& line) { return lines_.NextLine(line, *this); }
    // The next lines as NextLine gives them, at most `most` (at least 1), and no more once they hold
    // `mostBytes`: how many, 0 at the end. All the views stay valid until the next call. Lines that lie
    // whole in the read buffer come together; one that needs another read, and byte 26, come alone.
    std::size_t NextLines(std::string_view* lines, std::size_t most, std::size_t mostBytes) {
        return lines_.NextLines(lines, most, mostBytes, *this);
    }
    // The next lines that lie whole in the read buffer as one stretch of bytes with their line ends (each
    // CR LF, CR or LF), no more than `mostBytes` unless the last ends in CR LF: for a reader that finds
    // the lines' ends itself. Empty when the next line does not lie whole within that (it goes on past
    // the buffer, or is longer), at the end, and while a line NextLine put together across two reads is
    // held; then NextLines gives what comes next.
    // A byte 26 in the stretch is not looked for: the caller ends the source there (EndAt). The view
    // stays valid until the next call.
    std::string_view NextText(std::size_t mostBytes) { return lines_.NextText(mostBytes); }
    // Ends the source at `at`, a byte 26 in the stretch that NextText gave last: nothing after it is read.
    void EndAt(const char* at) noexcept {
        input_.Stop();
        lines_.EndAt(at);
    }

private:
    SourceReader() = default;
    // The first buffer's bytes, and the descriptor the rest is read from (-1: there is no rest).
    struct Started {
        std::string_view first;
        int rest = -1;
    };
    // Opens the source (the file `name`, or `fd` from where it stands) and reads its first buffer: empty
    // when that fails the text test (a file that cannot be opened included).
    std::optional<Started> StartText(const std::string& name, int fd);
    // Decides the encoding and counts lines from the first buffer and, when the source goes on past it,
    // from the rest of `in`, copied to a temporary file first when `spool`. Leaves the reader at the
    // first line. `decideLate`: a source whose first buffer is ASCII is left undecided.
    void DetectEncoding(std::string_view first, int in, bool spool, bool countLines, bool decideLate = false);
    // The splitter's Input: the next buffer, decided from when the encoding waits for it.
    bool More() override;
    void Stop() noexcept override { input_.Stop(); }

    detail::SourceInput input_;
    detail::EncodingDecision encoding_;
    detail::LineSplitter lines_;
};

}  // namespace vornikel
