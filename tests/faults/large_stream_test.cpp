// A 256 MiB source of short lines on standard input, through a pipe: it is copied to a temporary file
// rather than held, so the converter's peak memory stays within a few MiB of what the same bytes take as
// a file, the document is the file's byte for byte, and the temporary directory is empty afterwards.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fault_support.h"
#include "test_support.h"

namespace vornikel::faults {
namespace {

constexpr std::size_t kSize = 256u << 20;
constexpr std::string_view kLine = "  if a then WriteLn('{x}'); (* c\r\n *) x := 1;\r\n";

// Up to buf.size() bytes from `fd`, fewer only at its end.
std::size_t ReadUpTo(int fd, std::string& buf) {
    std::size_t got = 0;
    while (got < buf.size()) {
        const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Whether two files hold the same bytes, read a piece at a time.
bool SameFiles(const fs::path& a, const fs::path& b) {
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    std::string ba(1 << 20, '\0'), bb(1 << 20, '\0');
    while (same) {
        const std::size_t na = ReadUpTo(fa, ba);
        same = ReadUpTo(fb, bb) == na && ba.compare(0, na, bb, 0, na) == 0;
        if (na < ba.size()) break;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

TEST(LargeStream, MemoryAsForTheFile) {
    if (Sanitized()) GTEST_SKIP() << "256 MiB under the sanitizers takes too long; memory figures are theirs";
    test::TempDir dir;
    test::TempDir tmp;
    std::string block;
    while (block.size() + kLine.size() <= (1u << 20)) block += kLine;
    const std::size_t blocks = kSize / block.size();
    {
        const int fd = ::open(dir.File("huge.pas").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        for (std::size_t i = 0; i < blocks; ++i) {
            ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        }
        ASSERT_EQ(::close(fd), 0);
    }
    const CliOptions limit{.limit = std::chrono::seconds(300)};
    const CliResult file = RunCli(dir.Path(), {"--rtf", "-n", "-o", "file.rtf", "huge.pas"}, limit);
    ASSERT_FALSE(file.timedOut);
    ASSERT_EQ(file.exitCode, 0) << file.err;

    CliProcess stream(dir.Path(), {"--rtf", "-n", "-o", "stream.rtf", "-"},
                      {.limit = std::chrono::seconds(300),
                       .input = test::Stdin::Pipe(),
                       .environment = {"TMPDIR=" + tmp.Path().string()}});
    for (std::size_t i = 0; i < blocks; ++i) ASSERT_TRUE(stream.WriteStdin(block));
    stream.CloseStdin();
    const CliResult r = stream.Wait();
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(SameFiles(dir.Path() / "file.rtf", dir.Path() / "stream.rtf")) << "the documents differ";
    EXPECT_TRUE(fs::is_empty(tmp.Path())) << "the temporary copy was left behind";

    const double fileMb = static_cast<double>(file.peakRssKb) / 1024.0;
    const double streamMb = static_cast<double>(r.peakRssKb) / 1024.0;
    RecordProperty("file_peak_rss_kb", std::to_string(file.peakRssKb));
    RecordProperty("stream_peak_rss_kb", std::to_string(r.peakRssKb));
    std::printf("peak memory: %.1f MiB for the file, %.1f MiB for the stream\n", fileMb, streamMb);
    EXPECT_LT(streamMb, fileMb + 4.0);
}

}  // namespace
}  // namespace vornikel::faults
