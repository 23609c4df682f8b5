// The quick text test on real files, including the kinds of file that are no source at all.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"
#include "text_test.h"

namespace vornikel {
namespace {

TEST(TextTest, Contents) {
    // The same control byte in the same 300 bytes, once at offset 279 and once at 100: only the
    // early one makes the file no text.
    std::string late7(300, 'a');
    late7[279] = 7;
    std::string early7(300, 'a');
    early7[100] = 7;
    // The explicit length 4 keeps the two NULs, which a plain literal would end at.
    const std::pair<std::string, bool> cases[] = {
        {"", false},      {"\x1a", true},   {"\xef\xbb\xbfunit A;", true},    {"\tbegin\r\n", true},
        {late7, true},    {early7, false},  {std::string("a\0\0b", 4), true}, {"a\x1b", false},
        {"a\x1f", false}, {"a\x0c", false}, {"\x7f\xff\x80", true},
    };
    test::TempDir dir;
    int n = 0;
    for (const auto& [bytes, text] : cases) {
        // Names run from 0.pas to 10.pas, so the extension is the same for both verdicts and only
        // the bytes differ.
        const std::string name = dir.File(std::to_string(n++) + ".pas");
        test::WriteFile(name, bytes);
        EXPECT_EQ(IsAsciiFile(name), text) << testing::PrintToString(bytes);
    }
}

TEST(TextTest, ReadOnlyFileIsStillText) {
    test::TempDir dir;
    const std::string name = dir.File("ro.pas");
    test::WriteFile(name, "begin end.");
    ::chmod(name.c_str(), 0444);
    EXPECT_TRUE(IsAsciiFile(name));
}

TEST(TextTest, WhatIsNoRegularFileIsNoText) {
    test::TempDir dir;
    EXPECT_FALSE(IsAsciiFile(dir.File("missing.pas")));
    EXPECT_FALSE(IsAsciiFile(dir.Path().string()));
    const std::string fifo = dir.File("pipe.pas");
    ASSERT_TRUE(test::MakeFifo(fifo));
    EXPECT_FALSE(IsAsciiFile(fifo)) << "and it returns: a FIFO with no writer does not block it";
    // A device that never reaches an end, so reading until end of file would hang here.
    EXPECT_FALSE(IsAsciiFile("/dev/zero"));
    const std::string sock = dir.File("sock.pas");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminating NUL, which copy() does not write; the zeroed
    // addr supplies it. A long temporary path stops the test here.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    sock.copy(addr.sun_path, sock.size());
    // Binding is what creates the socket's entry in the directory.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_FALSE(IsAsciiFile(sock));
    ::close(fd);
}

}  // namespace
}  // namespace vornikel
