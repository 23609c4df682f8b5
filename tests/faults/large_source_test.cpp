// Sources of 256 MiB, converted by the CLI: one single line, and short lines. The tool's peak memory must
// be a small multiple of the longest line (so tiny for short lines), and the document must be exact.
// The expected document is built piece by piece: the source repeats a unit whose highlighting does not
// depend on what stands before it, which the test checks first.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "fault_support.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::faults {
namespace {

constexpr std::size_t kSize = 256u << 20;

// Writes `count` copies of `unit` (then `tail`) to `path` without holding the file in memory.
void WriteRepeated(const std::string& path, std::string_view unit, std::size_t count, std::string_view tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::string block;
    const std::size_t perBlock = std::max<std::size_t>(1, (1u << 20) / unit.size());
    for (std::size_t i = 0; i < perBlock; ++i) block += unit;
    for (std::size_t left = count; left > 0;) {
        const std::size_t n = std::min(left, perBlock);
        const std::string_view piece(block.data(), n * unit.size());
        ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        left -= n;
    }
    ASSERT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(::close(fd), 0);
}

// Compares the file at `path` with head + count * body + tail, a piece at a time.
::testing::AssertionResult FileIs(const std::string& path, std::string_view head, std::string_view body,
                                  std::size_t count, std::string_view tail) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << path;
    std::string expected(head), got;
    std::size_t left = count, offset = 0;
    bool tailAdded = false;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (;;) {
        while (expected.size() < (1u << 20) && !tailAdded) {
            if (left > 0) {
                expected += body;
                --left;
            } else {
                expected += tail;
                tailAdded = true;
            }
        }
        got.resize(std::max<std::size_t>(expected.size(), 1));
        const ssize_t n = ::read(fd, got.data(), got.size());
        if (n < 0) {
            result = ::testing::AssertionFailure() << "read failed";
            break;
        }
        if (n == 0) {
            if (!expected.empty()) result = ::testing::AssertionFailure() << "document ends early at " << offset;
            break;
        }
        if (expected.empty()) {
            result = ::testing::AssertionFailure() << "document goes on past its end at " << offset;
            break;
        }
        const auto size = static_cast<std::size_t>(n);
        const auto at = std::mismatch(got.begin(), got.begin() + n, expected.begin()).first - got.begin();
        if (static_cast<std::size_t>(at) != size) {
            result = ::testing::AssertionFailure() << "document differs at byte " << offset + at;
            break;
        }
        expected.erase(0, size);
        offset += size;
    }
    ::close(fd);
    return result;
}

struct Case {
    const char* name;
    bool rtf;
    std::string_view unit;  // repeated to 256 MiB
    bool oneLine;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LargeSource : public testing::TestWithParam<Case> {};

TEST_P(LargeSource, MemoryFollowsTheLongestLine) {
    if (Sanitized()) GTEST_SKIP() << "256 MiB under the sanitizers takes too long; memory figures are theirs";
    const Case& c = GetParam();
    TParserEngine engine({.format = test::FormatOf(c.rtf)});
    // Highlighting a run of units must be the units' highlighting joined, or the expected document below
    // would be wrong.
    const std::string one = engine.ParseString(c.unit.substr(0, c.oneLine ? c.unit.size() : c.unit.size() - 2));
    std::string start, stop, newLine;
    engine.TextStart(start);
    engine.TextStop(stop);
    engine.NewLine(newLine);
    if (c.rtf) start += ' ';
    std::string body, lineEnd = newLine + "\r\n";
    if (c.oneLine) {
        const std::string three(std::string(c.unit) + std::string(c.unit) + std::string(c.unit));
        ASSERT_EQ(engine.ParseString(three), one + one + one);
        body = one;
    } else {
        body = one + lineEnd;
        lineEnd.clear();
    }

    test::TempDir dir;
    const std::string src = dir.File("huge.pas");
    const std::size_t count = kSize / c.unit.size();
    WriteRepeated(src, c.unit, count, "");
    const CliResult r =
        RunCli(dir.Path(), {c.rtf ? "--rtf" : "--html", "huge.pas"}, {.limit = std::chrono::seconds(300)});
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(FileIs(src + (c.rtf ? ".rtf" : ".htm"), start, body, count, lineEnd + stop + "\r\n"));

    const double peakMb = static_cast<double>(r.peakRssKb) / 1024.0;
    const double longestMb = c.oneLine ? static_cast<double>(count * c.unit.size()) / (1 << 20) : 0.0;
    RecordProperty("peak_rss_kb", std::to_string(r.peakRssKb));
    std::printf("peak memory %.1f MiB for a longest line of %.1f MiB\n", peakMb, longestMb);
    if (c.oneLine) {
        EXPECT_LT(peakMb, 8 * longestMb);
    } else {
        EXPECT_LT(peakMb, 64.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LargeSource,
                         testing::Values(Case{"SingleLineHtml", false, "begin x:=a<b; { c } ", true},
                                         Case{"ShortLinesRtf", true, "  if a then WriteLn('{x}'); // c\r\n", false}),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vornikel::faults
