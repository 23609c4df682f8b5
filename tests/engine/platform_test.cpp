// The platform layer on its own: its error kinds and their Dutch texts, the safe write cut short, a
// folder that vanishes while it is walked, a file replaced while it is read, and standard input from a
// pipe and from a file.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "directory_reader.h"
#include "io_error.h"
#include "message_catalogue.h"
#include "platform.h"
#include "safe_file.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

namespace fs = std::filesystem;
using platform::ErrorKind;

TEST(PlatformErrors, KindsKeepTheSystemNumberAndReadAsTheCatalogueDoes) {
    const struct {
        int code;
        ErrorKind kind;
    } cases[] = {
        {ENOENT, ErrorKind::kNotFound}, {EACCES, ErrorKind::kAccessDenied},  {EPERM, ErrorKind::kNotPermitted},
        {EEXIST, ErrorKind::kExists},   {EISDIR, ErrorKind::kIsADirectory},  {ENOTDIR, ErrorKind::kNotADirectory},
        {ENOSPC, ErrorKind::kNoSpace},  {EDQUOT, ErrorKind::kQuotaExceeded}, {EROFS, ErrorKind::kReadOnly},
        {ELOOP, ErrorKind::kLinkLoop},  {EIO, ErrorKind::kInputOutput},      {ENOMEM, ErrorKind::kNoMemory},
        {EINVAL, ErrorKind::kInvalid},  {EINTR, ErrorKind::kInterrupted},    {ENOPKG, ErrorKind::kOther},
        {0, ErrorKind::kNone},
    };
    // Our own text of each kind is the C library's catalogue's, so the same failure reads the same
    // whether or not that catalogue is there.
    const MessageCatalogue libc = MessageCatalogue::Load("/usr/share/locale/nl/LC_MESSAGES/libc.mo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const platform::Error error = platform::ErrorOf(c.code);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.code, c.code);
        if (c.kind != ErrorKind::kOther && c.kind != ErrorKind::kNone) {
            EXPECT_EQ(platform::CodeOf(c.kind), c.code);
            if (libc.Size() > 0) {
                EXPECT_EQ(SystemReason(error), SystemReason(c.code, libc));
            }
        }
    }
    EXPECT_EQ(IoError("x.pas", platform::ErrorFor(ErrorKind::kReadOnly)).Error(), EROFS);

    // A failed call leaves its error for LastError.
    test::TempDir dir;
    EXPECT_EQ(platform::OpenForReading(dir.File("missing.pas")), platform::kNoHandle);
    EXPECT_EQ(platform::LastError().kind, ErrorKind::kNotFound);
    EXPECT_EQ(platform::LastError().code, ENOENT);
}

// A write cut short (an exception, a failed rename) leaves the old document whole and nothing else.
TEST(PlatformSafeWrite, CutShortLeavesTheOldDocumentAndNoTemporaryFile) {
    for (const bool longWrite : {false, true}) {
        SCOPED_TRACE(longWrite);
        test::TempDir dir;
        const std::string target = dir.File("a.pas.htm");
        test::WriteFile(target, "old");
        {
            SafeFile file(target, longWrite);
            file.Writer().Write(std::string(1 << 20, 'x'));
            // Dropped without Commit, as when the conversion throws.
        }
        EXPECT_EQ(test::ReadFile(target), "old");
        EXPECT_EQ(test::Names(dir.Path()), std::vector<std::string>{"a.pas.htm"});

        // The rename refused: a non-empty folder holds the target's name.
        const std::string folder = dir.File("b.pas.htm");
        fs::create_directory(folder);
        test::WriteFile(fs::path(folder) / "keep", "k");
        SafeFile file(folder, longWrite);
        file.Writer().Write("new");
        try {
            file.Commit();
            ADD_FAILURE() << "a document replaced a folder";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Path(), folder);
            EXPECT_EQ(e.Kind(), ErrorKind::kIsADirectory);
        }
        EXPECT_EQ(test::Names(dir.Path()), (std::vector<std::string>{"a.pas.htm", "b.pas.htm"}));
        EXPECT_EQ(test::ReadFile(fs::path(folder) / "keep"), "k");
    }
}

TEST(PlatformFolders, AFolderThatVanishesWhileWalkedEndsTheWalk) {
    test::TempDir dir;
    const fs::path folder = dir.Path() / "gone";
    fs::create_directory(folder);
    for (int i = 0; i < 300; ++i) test::WriteFile(folder / std::to_string(i).append(".pas"), "x");
    int visits = 0;
    int others = 0;
    const platform::Error error = ReadDirectory(folder.string(), [&](const DirectoryEntry& e) {
        if (visits++ == 0) fs::remove_all(folder);
        // What the folder said of its entries holds; what must be asked of a removed one is "other".
        const EntryKind kind = e.Target();
        EXPECT_TRUE(kind == EntryKind::kFile || kind == EntryKind::kOther) << e.Name();
        others += kind == EntryKind::kOther;
    });
    EXPECT_TRUE(error.kind == ErrorKind::kNone || error.kind == ErrorKind::kNotFound) << error.code;
    EXPECT_GE(visits, 1);
    EXPECT_LE(visits, 300);
    EXPECT_FALSE(fs::exists(folder));
}

// A reader holds the file it opened: a new file renamed over its name is not read, and is another file.
TEST(PlatformFiles, AFileReplacedDuringARead) {
    test::TempDir dir;
    const std::string name = dir.File("s.pas");
    const std::string first(3 << 18, 'a');
    test::WriteFile(name, first);
    const platform::Handle h = platform::OpenForReading(name);
    ASSERT_NE(h, platform::kNoHandle);
    platform::FileInfo opened;
    ASSERT_TRUE(platform::InfoOf(h, opened));

    std::string read(1000, '\0');
    ASSERT_EQ(platform::Read(h, read.data(), read.size()), 1000);
    test::WriteFile(dir.File("new.pas"), "replacement");
    ASSERT_TRUE(platform::Replace(dir.File("new.pas"), name));
    for (;;) {
        char buf[65536];
        const std::int64_t n = platform::Read(h, buf, sizeof buf);
        ASSERT_GE(n, 0);
        if (n == 0) break;
        read.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(read.size(), first.size());
    EXPECT_EQ(read, first);
    platform::Close(h);

    platform::FileInfo now;
    ASSERT_TRUE(platform::InfoOf(name, now));
    EXPECT_FALSE(now.id == opened.id);
    EXPECT_EQ(now.type, platform::FileType::kFile);
    EXPECT_EQ(now.size, 11);
}

// Standard input read whole: from a pipe (non-blocking and slow to start, too) and from a file, from where
// the descriptor stands.
TEST(PlatformStandardInput, FromAPipeAndFromAFile) {
    // Appended piece by piece: "literal" + std::string trips a false -Wrestrict in GCC 12.
    std::string text = "program p;\n";
    text.append(600000, 'x').append("\nend.\n");
    {
        test::Pipe pipe(text);
        platform::FileInfo info;
        ASSERT_TRUE(platform::InfoOf(pipe.Fd(), info));
        EXPECT_EQ(info.type, platform::FileType::kPipe);
        EXPECT_EQ(SourceReader::ReadWholeIfText("-", pipe.Fd()), text);
    }
    {
        test::Pipe pipe(text, std::chrono::milliseconds(50), true);
        EXPECT_EQ(SourceReader::ReadWholeIfText("-", pipe.Fd()), text);
    }
    test::TempDir dir;
    test::WriteFile(dir.File("in.pas"), std::string("skipped\n").append(text));
    const platform::Handle h = platform::OpenForReading(dir.File("in.pas"));
    ASSERT_NE(h, platform::kNoHandle);
    std::string skipped(8, '\0');
    ASSERT_EQ(platform::Read(h, skipped.data(), skipped.size()), 8);
    EXPECT_EQ(SourceReader::ReadWholeIfText("-", h), text);
    // Read through a copy of the descriptor: the caller's stays open.
    platform::FileInfo info;
    EXPECT_TRUE(platform::InfoOf(h, info));
    EXPECT_EQ(info.type, platform::FileType::kFile);
    platform::Close(h);
}

TEST(PlatformSystem, ProcessorsAndTerminals) {
    EXPECT_GE(platform::ProcessorCount(), 1u);
    test::TempDir dir;
    test::WriteFile(dir.File("f"), "x");
    const platform::Handle h = platform::OpenForReading(dir.File("f"));
    EXPECT_FALSE(platform::IsTerminal(h));
    platform::Close(h);
}

}  // namespace
}  // namespace vornikel
