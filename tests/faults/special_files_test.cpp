// Pipes, sockets and devices given as sources: they must never block a run (a FIFO without a writer
// blocks a plain open, a device never ends) and are reported as not text, with no document written.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"
#include "io_error.h"
#include "parser_engine.h"
#include "test_support.h"
#include "text_test.h"

namespace vornikel::faults {
namespace {

constexpr std::string_view kUnit = "unit A;\r\nbegin end.\r\n";

class SpecialFiles : public testing::Test {
protected:
    void SetUp() override {
        // A hang in the engine would otherwise hold the whole suite: end this test's process instead.
        ::alarm(60);
        const fs::path d = dir.Path();
        ASSERT_TRUE(test::MakeFifo(d / "pipe.pas"));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string sock = (d / "sock.pas").string();
        ASSERT_LT(sock.size(), sizeof addr.sun_path);
        sock.copy(addr.sun_path, sock.size());
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(socket_, 1), 0);
        fs::create_symlink("/dev/zero", d / "zero.pas");
        fs::create_symlink("/dev/null", d / "null.pas");
        test::WriteFile(dir.File("good.pas"), kUnit);
        before = Names(d);
    }
    void TearDown() override {
        if (socket_ >= 0) ::close(socket_);
        ::alarm(0);
    }

    test::TempDir dir;
    int socket_ = -1;
    std::vector<std::string> before;
    const std::vector<std::string> special = {"pipe.pas", "sock.pas", "zero.pas", "null.pas"};
};

TEST_F(SpecialFiles, EngineNeitherBlocksNorWrites) {
    TParserEngine engine({.format = OutputFormat::kHtml});
    for (const auto& name : special) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        EXPECT_FALSE(IsAsciiFile(path));
        // Past the text test (a regular file swapped for one of these): still refused, not read.
        try {
            engine.ConvertFile(path, path + ".htm");
            ADD_FAILURE() << "converted";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Path(), path);
        }
    }
    EXPECT_EQ(Names(dir.Path()), before);
}

TEST_F(SpecialFiles, CliReportsThemAsNotTextAndConvertsTheRest) {
    const CliResult named = RunCli(dir.Path(), {"--html", "pipe.pas", "sock.pas", "zero.pas", "good.pas", "null.pas"},
                                   {.limit = std::chrono::seconds(30)});
    ASSERT_FALSE(named.timedOut) << "blocked";
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.err, NotText("pipe.pas") + NotText("sock.pas") + NotText("zero.pas") + NotText("null.pas"));
    auto expected = before;
    expected.push_back("good.pas.htm");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);

    // Listing a directory passes them over: only regular files are sources there.
    fs::remove(dir.Path() / "good.pas.htm");
    const CliResult listed = RunCli(dir.Path(), {"--rtf", "."}, {.limit = std::chrono::seconds(30)});
    ASSERT_FALSE(listed.timedOut) << "blocked";
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    expected = before;
    expected.push_back("good.pas.rtf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);

    for (const auto& name : special) {
        SCOPED_TRACE(name);
        const CliResult one = RunCli(dir.Path(), {"--html", "--stdout", name}, {.limit = std::chrono::seconds(30)});
        ASSERT_FALSE(one.timedOut) << "blocked";
        EXPECT_EQ(one.exitCode, 1);
        EXPECT_EQ(one.err, NotText(name));
        EXPECT_EQ(one.out, "");
    }
    EXPECT_EQ(Names(dir.Path()), expected);
}

// -o naming a device or a named pipe writes into it, as a shell's redirection does: the document is
// never renamed over it, so /dev/null stays a device and a FIFO stays a FIFO.
TEST_F(SpecialFiles, OutputIntoADeviceOrAPipeWritesThrough) {
    const std::string expected = TParserEngine({.format = OutputFormat::kHtml}).ConvertText(kUnit);
    const CliResult toNull = RunCli(dir.Path(), {"--html", "-o", "null.pas", "good.pas"});
    EXPECT_EQ(toNull.exitCode, 0) << toNull.err;
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "null.pas"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    std::string read;
    // The reader opens without waiting for a writer, and gives up after a while rather than hang the
    // test when none comes.
    std::thread reader([&] {
        const int fd = ::open((dir.Path() / "pipe.pas").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        char buf[4096];
        for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, 10000) > 0;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) read.append(buf, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN)) break;
        }
        ::close(fd);
    });
    const CliResult toPipe = RunCli(dir.Path(), {"--html", "-o", "pipe.pas", "good.pas"});
    reader.join();
    EXPECT_EQ(toPipe.exitCode, 0) << toPipe.err;
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(fs::is_fifo(dir.Path() / "pipe.pas"));
}

}  // namespace
}  // namespace vornikel::faults
