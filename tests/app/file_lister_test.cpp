/*
 * Checks the name order and the two directory listings against real entries made on disk. The
 * listing tests fill a fresh temporary directory through a shared fixture, call the lister on its
 * path and compare the whole result, so a missing, extra or misplaced name fails. The order itself
 * is tested first, on bare strings.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "file_lister.h"
#include "io_error.h"
#include "test_support.h"

namespace vornikel::app {
namespace {

namespace fs = std::filesystem;

TEST(NameLess, LettersWithoutRegardToCaseThenBytes) {
    EXPECT_TRUE(NameLess("apple.pas", "Banana.pas"));
    // 'B' is 0x42 and 'b' is 0x62, so the capital comes first; without this tie-break the order of
    // two such names would be undefined.
    EXPECT_TRUE(NameLess("B.pas", "b.pas"));  // a tie of letters is broken by the bytes
    EXPECT_FALSE(NameLess("b.pas", "B.pas"));
    EXPECT_TRUE(NameLess("a.pas", "a.pas.rtf"));
    EXPECT_TRUE(NameLess("a_b", "a_c"));
    EXPECT_FALSE(NameLess("same", "same"));
}

class FileListerTest : public ::testing::Test {
protected:
    std::string Dir() const { return tmp_.Path().string(); }
    void Touch(const std::string& name) { test::WriteFile(tmp_.Path() / name, "x"); }
    test::TempDir tmp_;
};

TEST_F(FileListerTest, RegularFilesOnlyMatchingAndSorted) {
    for (const char* name : {"b.pas", "A.pas", ".hidden.pas", "readonly.pas", "c.txt", "Main.DPR"}) Touch(name);
    ::chmod((fs::path(Dir()) / "readonly.pas").c_str(), 0444);
    fs::create_directory(fs::path(Dir()) / "dir.pas");
    ASSERT_TRUE(test::MakeFifo(fs::path(Dir()) / "pipe.pas"));
    // Link targets are relative to the link's own directory. A link counts as what it leads to:
    // link.pas is listed, while dirlink.pas and dangling.pas are not.
    fs::create_symlink("b.pas", fs::path(Dir()) / "link.pas");
    fs::create_symlink("dir.pas", fs::path(Dir()) / "dirlink.pas");
    fs::create_symlink("missing", fs::path(Dir()) / "dangling.pas");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (fs::path(Dir()) / "sock.pas").string();
    // Strictly less, so that the zeroed sun_path keeps a terminating null after the copy, which
    // adds none itself.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    sockPath.copy(addr.sun_path, sockPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    // Main.DPR matches *.dpr, so the mask ignores case too, and hidden files are listed, unlike
    // hidden subdirectories.
    EXPECT_EQ(ListFiles(Dir(), FileMask("*.pas;*.dpr")),
              (std::vector<std::string>{".hidden.pas", "A.pas", "b.pas", "link.pas", "Main.DPR", "readonly.pas"}));
    EXPECT_EQ(ListFiles(Dir(), FileMask("*.txt")), std::vector<std::string>{"c.txt"});
    ::close(sock);
}

TEST_F(FileListerTest, SubdirectoriesWithoutHiddenOnes) {
    for (const char* name : {"src", "Docs", ".git", "a b"}) fs::create_directory(fs::path(Dir()) / name);
    Touch("file");
    fs::create_symlink("src", fs::path(Dir()) / "srclink");
    EXPECT_EQ(ListSubdirectories(Dir()), (std::vector<std::string>{"a b", "Docs", "src", "srclink"}));
}

TEST_F(FileListerTest, UnreadableDirectoryThrowsWithItsName) {
    const std::string missing = Dir() + "/missing";
    try {
        ListFiles(missing, FileMask());
        // Reached only when nothing was thrown.
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), missing);
        EXPECT_EQ(e.Error(), ENOENT);
    }
    Touch("plain");
    EXPECT_THROW(ListSubdirectories(Dir() + "/plain"), IoError);
}

}  // namespace
}  // namespace vornikel::app
