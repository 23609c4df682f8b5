// Reading rules: line ends, byte 26, a last line without an end, and lines longer than a read buffer,
// from memory, from files (which go through the buffered path) and from streams (standard input), with
// the line count known before the first line.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "io_error.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

std::vector<std::string> Lines(SourceReader r) {
    std::vector<std::string> v;
    std::string_view line;
    while (r.NextLine(line)) v.emplace_back(line);
    return v;
}

// The same lines with the reader moved to a new one after every line: what it holds (its descriptor, its
// buffer, a line put together across two reads) goes with it, and the reader it left closes nothing.
std::vector<std::string> LinesMovingOn(SourceReader r) {
    std::vector<std::string> v;
    std::optional<SourceReader> current(std::move(r));
    std::optional<SourceReader> next;
    std::string_view line;
    while (current->NextLine(line)) {
        v.emplace_back(line);
        next.emplace(std::move(*current));
        current.reset();
        current.emplace(std::move(*next));
        next.reset();
    }
    return v;
}

// The same lines taken in batches of at most `most` (NextLines, a document's way), copied only after each
// batch: every view of a batch must still hold then.
std::vector<std::string> LinesInBatches(SourceReader r, std::size_t most, std::size_t mostBytes = 4096) {
    std::vector<std::string> v;
    std::vector<std::string_view> batch(most);
    while (const std::size_t n = r.NextLines(batch.data(), most, mostBytes)) {
        EXPECT_LE(n, most);
        std::size_t bytes = 0;
        for (std::size_t k = 0; k + 1 < n; ++k) bytes += batch[k].size();
        EXPECT_LT(bytes, mostBytes) << "only the last line of a batch may reach the bytes' limit";
        v.insert(v.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return v;
}

// The same lines taken as a document's highlighter takes them: whole stretches of lines with their ends
// (NextText), split here by the same rules, and what no stretch gives in batches. A stretch must end in a
// line end; a byte 26 in it ends the source (EndAt), and the line before it if that has bytes.
std::vector<std::string> LinesInStretches(SourceReader r, std::size_t mostBytes) {
    std::vector<std::string> v;
    std::vector<std::string_view> batch(64);
    for (;;) {
        if (const std::string_view text = r.NextText(mostBytes); !text.empty()) {
            EXPECT_TRUE(text.back() == '\n' || text.back() == '\r') << testing::PrintToString(text);
            EXPECT_LE(text.size(), mostBytes + 1) << "past the limit only by the LF of a CR LF";
            std::size_t start = 0;
            for (std::size_t k = 0; k < text.size(); ++k) {
                const char c = text[k];
                if (c == '\x1a') {
                    if (k > start) v.emplace_back(text.substr(start, k - start));
                    r.EndAt(text.data() + k);
                    EXPECT_EQ(r.NextText(mostBytes), "");
                    EXPECT_EQ(r.NextLines(batch.data(), batch.size(), mostBytes), 0u) << "nothing after byte 26";
                    return v;
                }
                if (c != '\r' && c != '\n') continue;
                v.emplace_back(text.substr(start, k - start));
                if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
                start = k + 1;
            }
            continue;
        }
        const std::size_t n = r.NextLines(batch.data(), batch.size(), mostBytes);
        if (n == 0) return v;
        v.insert(v.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

const ReadCase kReadCases[] = {
    {"Empty", "", {}},
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"LfAlone", "a\nb\n", {"a", "b"}},
    {"CrAlone", "a\rb\r", {"a", "b"}},
    {"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
    {"EmptyLines", "\r\n\r\n", {"", ""}},
    {"LastLineWithoutEnd", "x", {"x"}},
    {"EndMarkStopsReading", "a\r\nb\x1a\r\nc", {"a", "b"}},
    {"EndMarkAfterLineEnd", "a\r\n\x1a", {"a"}},
    {"EndMarkAlone", "\x1a", {}},
    {"NulIsText", std::string("a\0b", 3), {std::string("a\0b", 3)}},
    {"BomSkipped",
     "\xef\xbb\xbf"
     "a\r\n",
     {"a"}},
};

class ReadingRules : public testing::TestWithParam<ReadCase> {};

// A pipe with `bytes` written into it by another thread, closed at the end: standard input as a
// stream. Closes the reading end when done; the writer then stops, as the reader need not read all.
using test::Pipe;

TEST_P(ReadingRules, FromMemoryFileAndStream) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(Lines(SourceReader::FromMemory(c.bytes)), c.lines);
    EXPECT_EQ(SourceReader::FromMemory(c.bytes, true).LineCount(), c.lines.size());
    for (const std::size_t most : {1, 2, 64})
        EXPECT_EQ(LinesInBatches(SourceReader::FromMemory(c.bytes), most), c.lines);
    for (const std::size_t mostBytes : {1, 2, 3, 4096})
        EXPECT_EQ(LinesInStretches(SourceReader::FromMemory(c.bytes), mostBytes), c.lines) << mostBytes;
    test::TempDir dir;
    test::WriteFile(dir.File("s.pas"), c.bytes);
    EXPECT_EQ(Lines(SourceReader::OpenFile(dir.File("s.pas"))), c.lines);
    EXPECT_EQ(LinesInStretches(SourceReader::OpenFile(dir.File("s.pas")), 4096), c.lines);
    EXPECT_EQ(LinesInBatches(SourceReader::OpenFile(dir.File("s.pas")), 2), c.lines);
    EXPECT_EQ(SourceReader::OpenFile(dir.File("s.pas"), true).LineCount(), c.lines.size());

    Pipe pipe(c.bytes);
    std::optional<SourceReader> stream = SourceReader::ReadText(pipe.Fd(), "-", true);
    ASSERT_EQ(stream.has_value(), !c.bytes.empty()) << "the text test fails only the empty stream here";
    if (!stream) return;
    EXPECT_EQ(stream->LineCount(), c.lines.size());
    EXPECT_EQ(Lines(std::move(*stream)), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingRules, testing::ValuesIn(kReadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ReadingRulesLarge, LinesAcrossBufferBoundaries) {
    // Lines of many sizes around the read buffer's, with CR LF pairs that fall on a boundary.
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t len : {0ul, 1ul, 262143ul, 262144ul, 262145ul, 3ul << 20, 5ul}) {
        std::string line(len, 'x');
        if (len > 2) line[len / 2] = '\t';
        expected.push_back(line);
        bytes += line;
        bytes += "\r\n";
    }
    // Over 600 KB of short lines, so that read buffers (and a source in memory, the stretches its line
    // ends are looked for in) end inside their lines, CR LF pairs and lone CRs.
    for (std::size_t k = 0; k < 120000; ++k) {
        expected.emplace_back(k % 7, 'y');
        bytes += expected.back();
        bytes += k % 3 == 0 ? "\r" : "\r\n";
    }
    bytes += "tail";
    expected.push_back("tail");
    test::TempDir dir;
    test::WriteFile(dir.File("big.pas"), bytes);
    EXPECT_EQ(Lines(SourceReader::OpenFile(dir.File("big.pas"))), expected);
    EXPECT_EQ(LinesMovingOn(SourceReader::OpenFile(dir.File("big.pas"))), expected);
    for (const std::size_t most : {1, 64}) {
        EXPECT_EQ(LinesInBatches(SourceReader::OpenFile(dir.File("big.pas")), most), expected) << most;
        EXPECT_EQ(LinesInBatches(SourceReader::FromMemory(bytes), most, 100), expected) << most;
    }
    for (const std::size_t mostBytes : {5, 4096}) {
        EXPECT_EQ(LinesInStretches(SourceReader::OpenFile(dir.File("big.pas")), mostBytes), expected) << mostBytes;
        EXPECT_EQ(LinesInStretches(SourceReader::FromMemory(bytes), mostBytes), expected) << mostBytes;
    }
}

TEST(ReadingRulesLarge, EncodingOfLargeFilesLooksAtEverything) {
    test::TempDir dir;
    std::string ascii(1 << 20, 'a');
    test::WriteFile(dir.File("late.pas"), ascii + "\xc3\xa9");
    SourceReader late = SourceReader::OpenFile(dir.File("late.pas"));
    EXPECT_TRUE(late.Utf8()) << "UTF-8 found after the first buffer";
    EXPECT_EQ(Lines(std::move(late)).back().size(), ascii.size() + 2) << "and reading starts over from the top";

    test::WriteFile(dir.File("bad.pas"), "\xc3\xa9" + ascii + "\xe9");
    EXPECT_FALSE(SourceReader::OpenFile(dir.File("bad.pas")).Utf8()) << "an invalid byte late makes it 8-bit";

    test::WriteFile(dir.File("mark.pas"), "\xc3\xa9" + ascii + "\x1a\xe9");
    EXPECT_TRUE(SourceReader::OpenFile(dir.File("mark.pas")).Utf8()) << "bytes after byte 26 do not count";
}

// Sets TMPDIR to a directory of the test's own for as long as it lives.
class OwnTemporaryDirectory {
public:
    OwnTemporaryDirectory() {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", dir_.Path().c_str(), 1);
    }
    ~OwnTemporaryDirectory() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    bool Empty() const { return std::filesystem::is_empty(dir_.Path()); }

private:
    test::TempDir dir_;
    std::optional<std::string> old_;
};

// Decided late, a file gives the same lines and encoding as decided first, and the encoding is known
// before the first line that needs it; so does a stream, which copies aside only what it reads ahead.
// Each source is larger than a read buffer and ASCII in its first.
TEST(ReadingRulesLarge, EncodingDecidedLateAsWhenDecidedFirst) {
    const std::string ascii(300000, 'a');
    const std::string lines = ascii + "\nb\n";
    const struct {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"AsciiOnly", lines + lines, false},
        {"Utf8Late", lines + "\xc3\xa9\n" + lines, true},
        {"Utf8ThenInvalidLater", lines + "\xc3\xa9\n" + lines + "\xe9\n" + lines, false},
        {"InvalidLate", lines + "\xe9\n", false},
        {"EndMarkBeforeTheHighByte", lines + "\x1a\xc3\xa9", false},
        {"EndMarkAfterTheLateCharacter", lines + "\xc3\xa9\n" + lines + "\x1a\xe9" + lines, true},
        // The second read buffer (256 KiB) ends inside the character.
        {"CharacterAcrossTwoReads", lines + std::string((2 << 18) - 1 - lines.size(), 'c') + "\xc3\xa9\n" + lines,
         true},
        {"UnfinishedCharacterAtTheEnd", lines + "\xc3", false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = dir.File(std::string(c.name) + ".pas");
        test::WriteFile(name, c.bytes);
        const SourceReader first = SourceReader::OpenFile(name);
        ASSERT_EQ(first.Utf8(), c.utf8);
        const auto check = [&](SourceReader late) {
            EXPECT_FALSE(late.Utf8()) << "undecided while the bytes read are ASCII";
            std::vector<std::string> got;
            std::vector<std::string_view> batch(64);
            while (const std::size_t n = late.NextLines(batch.data(), batch.size(), 4096)) {
                for (std::size_t k = 0; k < n; ++k) {
                    const bool high = std::any_of(batch[k].begin(), batch[k].end(), [](char b) { return b & 0x80; });
                    if (high) {
                        EXPECT_EQ(late.Utf8(), c.utf8) << "decided before line " << got.size();
                    }
                    got.emplace_back(batch[k]);
                }
            }
            EXPECT_EQ(late.Utf8(), c.utf8);
            EXPECT_EQ(got, Lines(SourceReader::OpenFile(name)));
        };
        check(SourceReader::OpenFile(name, false, true));
        // Standard input redirected from the file reads it the same way.
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::optional<SourceReader> redirected = SourceReader::ReadText(fd, "-", false, true);
        ::close(fd);
        ASSERT_TRUE(redirected);
        check(std::move(*redirected));
        OwnTemporaryDirectory tmp;
        Pipe pipe(c.bytes);
        std::optional<SourceReader> stream = SourceReader::ReadText(pipe.Fd(), "-", false, true);
        ASSERT_TRUE(stream);
        check(std::move(*stream));
        EXPECT_TRUE(tmp.Empty());
    }
    // A first buffer with a byte from 128 up decides at once; so do line numbers, which count first.
    test::WriteFile(dir.File("early.pas"), "\xc3\xa9\n" + lines + lines);
    EXPECT_TRUE(SourceReader::OpenFile(dir.File("early.pas"), false, true).Utf8());
    test::WriteFile(dir.File("counted.pas"), lines + "\xc3\xa9\n");
    EXPECT_TRUE(SourceReader::OpenFile(dir.File("counted.pas"), true, true).Utf8());
}

TEST(ReadingStreams, LargeStreamIsCopiedAsideUnseen) {
    OwnTemporaryDirectory tmp;
    // Over several read buffers, with the only UTF-8 character at the end and a CR LF split by no rule.
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 200000; ++i) {
        expected.push_back("line " + std::to_string(i));
        bytes += expected.back() + (i % 2 ? "\r\n" : "\n");
    }
    bytes += "\xc3\xa9";
    expected.push_back("\xc3\xa9");
    Pipe pipe(bytes);
    std::optional<SourceReader> stream = SourceReader::ReadText(pipe.Fd(), "-", true);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->Utf8()) << "UTF-8 found after the first buffer";
    EXPECT_EQ(stream->LineCount(), expected.size());
    EXPECT_TRUE(tmp.Empty()) << "the copy has no name";
    EXPECT_EQ(Lines(std::move(*stream)), expected);
    EXPECT_TRUE(tmp.Empty());
}

TEST(ReadingStreams, CopiedOnlyUntilTheEncodingIsKnown) {
    // An invalid byte settles the encoding: the stream after it is read as it comes, after the copy of
    // what came before (none when the first buffer settles it). Lines cross both joins.
    OwnTemporaryDirectory tmp;
    struct Case {
        const char* name;
        std::size_t invalidAt;
    };
    for (const Case c : {Case{"first buffer", 10}, Case{"later", 600000}, Case{"never", SIZE_MAX}}) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        std::vector<std::string> expected;
        for (int i = 0; bytes.size() < (2u << 20); ++i) {
            expected.push_back("\xc3\xa9 line " + std::to_string(i) +
                               std::string(static_cast<std::size_t>(i % 97), 'x'));
            if (bytes.size() >= c.invalidAt && c.invalidAt != SIZE_MAX) {
                expected.back() += "\xe9";
                bytes += expected.back() + "\r\n";
                break;
            }
            bytes += expected.back() + (i % 2 ? "\r\n" : "\n");
        }
        for (int i = 0; bytes.size() < (3u << 20); ++i) {
            expected.push_back("after " + std::to_string(i));
            bytes += expected.back() + "\r";
        }
        Pipe pipe(bytes);
        std::optional<SourceReader> stream = SourceReader::ReadText(pipe.Fd(), "-");
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->Utf8(), c.invalidAt == SIZE_MAX);
        EXPECT_EQ(Lines(std::move(*stream)), expected);
        EXPECT_TRUE(tmp.Empty());
    }
}

TEST(ReadingStreams, StopsAtTheEndMark) {
    OwnTemporaryDirectory tmp;
    const std::string big(1 << 20, 'a');
    // Bytes after byte 26 are neither read as lines nor count against UTF-8.
    Pipe pipe("\xc3\xa9\n" + big + "\x1a\xe9\n" + big);
    std::optional<SourceReader> stream = SourceReader::ReadText(pipe.Fd(), "-", true);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->Utf8());
    EXPECT_EQ(stream->LineCount(), 2u);
    EXPECT_EQ(Lines(std::move(*stream)), (std::vector<std::string>{"\xc3\xa9", big}));
}

TEST(ReadingStreams, RedirectedFileIsReadFromWhereItStands) {
    test::TempDir dir;
    const std::string big(300000, 'b');
    test::WriteFile(dir.File("s.pas"), "skip\n" + big + "\r\nlast");
    const int fd = ::open(dir.File("s.pas").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    std::optional<SourceReader> stream = SourceReader::ReadText(fd, "-", true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->LineCount(), 2u);
    EXPECT_EQ(Lines(std::move(*stream)), (std::vector<std::string>{big, "last"}));
    ::close(fd);
}

TEST(ReadingStreams, TextTestAndUnreadableInput) {
    Pipe binary(std::string("PK\x03\x04", 4) + std::string(1000, 'x'));
    EXPECT_FALSE(SourceReader::ReadText(binary.Fd(), "-"));
    Pipe empty("");
    EXPECT_FALSE(SourceReader::ReadText(empty.Fd(), "-"));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    try {
        SourceReader::ReadText(fds[0], "-");
        ADD_FAILURE() << "a closed descriptor was read";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), "-");
        EXPECT_EQ(e.Error(), EBADF);
    }
}

TEST(ReadingRulesLarge, RefusesWhatIsNotARegularFile) {
    test::TempDir dir;
    EXPECT_THROW(SourceReader::OpenFile(dir.File("missing.pas")), IoError);
    EXPECT_THROW(SourceReader::OpenFile(dir.Path().string()), IoError);
}

}  // namespace
}  // namespace vornikel
