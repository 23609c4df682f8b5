// Reading a directory: every entry but "." and "..", each kind as it is and with links followed, and
// the system's error for a directory that cannot be read.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "directory_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

namespace fs = std::filesystem;

// Each test fills a TempDir, gives ReadDirectory a callback and checks both what the callback saw
// and the error that came back. Entries are recorded by name as a pair, the entry's own kind and
// the kind it leads to, so the order of reading does not matter.
TEST(DirectoryReader, KindsAndTargets) {
    test::TempDir dir;
    test::WriteFile(dir.Path() / "file.pas", "x");
    fs::create_directory(dir.Path() / "sub");
    fs::create_symlink("file.pas", dir.Path() / "to-file");
    fs::create_directory_symlink("sub", dir.Path() / "to-sub");
    fs::create_symlink("nowhere", dir.Path() / "dangling");
    ASSERT_TRUE(test::MakeFifo(dir.File("pipe")));

    std::map<std::string, std::pair<EntryKind, EntryKind>> seen;
    EXPECT_EQ(ReadDirectory(dir.Path().string(),
                            [&](const DirectoryEntry& e) {
                                seen[std::string(e.Name())] = {e.Kind(), e.Target()};
                            })
                  .kind,
              platform::ErrorKind::kNone);
    using enum EntryKind;
    // Only links have two different kinds: to-sub is a kLink leading to a kDirectory. A link to
    // nothing counts as kOther and does not fail the read. Comparing whole maps also catches an
    // extra entry such as "..".
    const std::map<std::string, std::pair<EntryKind, EntryKind>> expected{
        {"file.pas", {kFile, kFile}},    {"sub", {kDirectory, kDirectory}}, {"to-file", {kLink, kFile}},
        {"to-sub", {kLink, kDirectory}}, {"dangling", {kLink, kOther}},     {"pipe", {kOther, kOther}}};
    EXPECT_EQ(seen, expected);
}

TEST(DirectoryReader, ReportsTheSystemError) {
    test::TempDir dir;
    int visits = 0;
    EXPECT_EQ(ReadDirectory(dir.File("missing"), [&](const DirectoryEntry&) { ++visits; }).code, ENOENT);
    test::WriteFile(dir.Path() / "plain", "x");
    EXPECT_EQ(ReadDirectory(dir.File("plain"), [&](const DirectoryEntry&) { ++visits; }).kind,
              platform::ErrorKind::kNotADirectory);
    // One counter serves both reads, so a callback from either failed read would show.
    EXPECT_EQ(visits, 0);
}

}  // namespace
}  // namespace vornikel
