// What is on disk after a fault: a source that goes away or changes kind between the listing and its
// conversion, a directory where a source was expected, a link in the document's place, a full disk.
// In every case the message names the file and the reason, no partial or temporary document remains,
// and an older document of the same name is left as it was.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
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

constexpr std::string_view kUnit = "unit A;\r\n{ note }\r\nbegin x := 'a<b'; end.\r\n";
constexpr std::string_view kOld = "an older document";

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class DiskFaults : public testing::Test {
protected:
    std::string Put(const std::string& name, std::string_view bytes = kUnit) {
        test::WriteFile(dir.File(name), bytes);
        return dir.File(name);
    }
    // Converts, expecting the failure; returns it.
    IoError ConvertFails(const std::string& source) {
        try {
            engine.ConvertFile(source, source + ".htm");
        } catch (const IoError& e) {
            return e;
        }
        ADD_FAILURE() << source << " converted";
        return IoError(source, 0);
    }

    TParserEngine engine{DocumentOptions{}};
    test::TempDir dir;
};

TEST_F(DiskFaults, SourceGoneOrChangedAfterTheTextTest) {
    const struct {
        const char* name;
        void (*change)(const std::string& path);
        int error;
    } cases[] = {
        {"removed", [](const std::string& p) { fs::remove(p); }, ENOENT},
        {"replaced by a FIFO",
         [](const std::string& p) {
             fs::remove(p);
             test::MakeFifo(p);
         },
         EINVAL},
        {"replaced by a directory",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         EISDIR},
    };
    ::alarm(60);  // a FIFO that blocked would hang here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = Put("a.pas");
        test::WriteFile(src + ".htm", kOld);
        ASSERT_TRUE(IsAsciiFile(src));
        c.change(src);
        const IoError e = ConvertFails(src);
        EXPECT_EQ(e.Path(), src);
        EXPECT_EQ(e.Error(), c.error);
        EXPECT_EQ(test::ReadFile(src + ".htm"), kOld);
        const bool replaced = fs::exists(fs::symlink_status(src));
        EXPECT_EQ(Names(dir.Path()), replaced ? Sorted({"a.pas", "a.pas.htm"}) : Sorted({"a.pas.htm"}));
        fs::remove_all(src);
        fs::remove(src + ".htm");
    }
    ::alarm(0);
}

TEST_F(DiskFaults, SourceMadeUnreadableAfterTheTextTest) {
    if (!CanTestPermissions()) GTEST_SKIP() << "needs setpriv or an unprivileged user";
    const std::string src = Put("a.pas");
    test::WriteFile(src + ".htm", kOld);
    GiveToNobody(dir.Path());
    const int result = RunAsNobody([&] {
        if (!IsAsciiFile(src)) return 10;
        if (::chmod(src.c_str(), 0) != 0) return 11;
        try {
            engine.ConvertFile(src, src + ".htm");
            return 12;
        } catch (const IoError& e) {
            return e.Path() == src && e.Error() == EACCES ? 0 : 13;
        }
    });
    EXPECT_EQ(result, 0) << "10 not text at first, 11 chmod failed, 12 converted, 13 wrong error";
    EXPECT_EQ(test::ReadFile(src + ".htm"), kOld);
    EXPECT_EQ(Names(dir.Path()), Sorted({"a.pas", "a.pas.htm"}));
}

// Through the CLI: the sources are listed, and while the first (large) one is converted the others are
// removed, made unreadable or replaced by a FIFO. Each is then reported as not text, since the text
// test comes first, and nothing is written for it.
TEST_F(DiskFaults, CliSourcesChangeWhileTheRunIsUnderWay) {
    if (!CanTestPermissions()) GTEST_SKIP() << "needs setpriv or an unprivileged user";
    std::string big;
    while (big.size() < (16u << 20)) big += "  if a < b then { note } WriteLn('x');\r\n";
    Put("big.pas", big);
    for (const char* name : {"gone.pas", "locked.pas", "fifo.pas", "kept.pas"}) Put(name);
    GiveToNobody(dir.Path());

    CliProcess cli(dir.Path(), {"--html", "-j", "1", "big.pas", "gone.pas", "locked.pas", "fifo.pas", "kept.pas"},
                   {.asNobody = true, .limit = std::chrono::seconds(120)});
    // The temporary document of big.pas shows that the listing is over and its conversion under way.
    bool converting = false;
    while (!converting && cli.Running()) {
        converting = WritesADocumentIn(cli.Pid(), dir.Path());
        if (!converting) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(converting) << "the run ended before the sources could be changed";
    fs::remove(dir.File("gone.pas"));
    ASSERT_EQ(::chmod(dir.File("locked.pas").c_str(), 0), 0);
    fs::remove(dir.File("fifo.pas"));
    ASSERT_TRUE(test::MakeFifo(dir.File("fifo.pas")));
    const CliResult r = cli.Wait();

    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, NotText("gone.pas") + NotText("locked.pas") + NotText("fifo.pas"));
    EXPECT_EQ(Names(dir.Path()),
              Sorted({"big.pas", "big.pas.htm", "fifo.pas", "kept.pas", "kept.pas.htm", "locked.pas"}));
    EXPECT_EQ(test::ReadFile(dir.File("big.pas.htm")), test::ConvertedText(big, false));
}

// A run killed while it writes a document leaves neither the document nor a temporary file: the older
// document stays as it was.
TEST_F(DiskFaults, KilledWhileWritingLeavesNothingBehind) {
    std::string big;
    while (big.size() < (32u << 20)) big += "  if a < b then { note } WriteLn('x');\r\n";
    Put("big.pas", big);
    Put("big.pas.rtf", kOld);
    CliProcess cli(dir.Path(), {"--rtf", "big.pas"}, {});
    while (!WritesADocumentIn(cli.Pid(), dir.Path()) && cli.Running()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(cli.Running()) << "the run ended before it could be stopped";
    ::kill(cli.Pid(), SIGKILL);
    EXPECT_EQ(cli.Wait().exitCode, 128 + SIGKILL);
    EXPECT_EQ(Names(dir.Path()), Sorted({"big.pas", "big.pas.rtf"}));
    EXPECT_EQ(test::ReadFile(dir.File("big.pas.rtf")), kOld);
}

TEST_F(DiskFaults, DirectoryNamedLikeASource) {
    fs::create_directories(dir.Path() / "unit.pas" / "inner");
    Put("unit.pas/inner/deep.pas");
    Put("top.pas");
    EXPECT_FALSE(IsAsciiFile(dir.File("unit.pas")));
    EXPECT_EQ(ConvertFails(dir.File("unit.pas")).Error(), EISDIR);
    EXPECT_FALSE(fs::exists(dir.Path() / "unit.pas.htm"));

    // In a listing it is a directory: passed over without -r, entered with it; never a document.
    CliResult r = RunCli(dir.Path(), {"--html", "."});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Names(dir.Path()), Sorted({"top.pas", "top.pas.htm", "unit.pas"}));
    r = RunCli(dir.Path(), {"--html", "-r", "."});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Names(dir.Path()), Sorted({"top.pas", "top.pas.htm", "unit.pas"}));
    EXPECT_EQ(Names(dir.Path() / "unit.pas" / "inner"), Sorted({"deep.pas", "deep.pas.htm"}));
    EXPECT_TRUE(HiddenFiles(dir.Path()).empty());
}

// A link in the document's place is replaced by the document; whatever it pointed to is untouched,
// even when that is the source itself or a directory, and a dangling link's target is never created.
TEST_F(DiskFaults, OutputNameIsASymbolicLink) {
    fs::create_directories(dir.Path() / "elsewhere" / "folder");
    test::WriteFile(dir.File("elsewhere/victim.txt"), "precious");
    const struct {
        const char* source;
        const char* target;
    } links[] = {
        {"file.pas", "elsewhere/victim.txt"},
        {"self.pas", "self.pas"},
        {"folder.pas", "elsewhere/folder"},
        {"dangling.pas", "elsewhere/new.txt"},
    };
    std::vector<std::string> args = {"--html"};
    for (const auto& l : links) {
        Put(l.source);
        fs::create_symlink(dir.Path() / l.target, dir.Path() / (std::string(l.source) + ".htm"));
        args.push_back(l.source);
    }
    const CliResult r = RunCli(dir.Path(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const auto& l : links) {
        SCOPED_TRACE(l.source);
        const fs::path doc = dir.Path() / (std::string(l.source) + ".htm");
        EXPECT_FALSE(fs::is_symlink(doc));
        EXPECT_EQ(test::ReadFile(doc.string()), test::ConvertedText(kUnit, false));
        EXPECT_EQ(test::ReadFile(dir.File(l.source)), kUnit);
    }
    EXPECT_EQ(test::ReadFile(dir.File("elsewhere/victim.txt")), "precious");
    EXPECT_TRUE(fs::is_empty(dir.Path() / "elsewhere" / "folder"));
    EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere" / "new.txt"));
}

// A small tmpfs that holds the source and an older document but not the new document.
class FullDisk : public DiskFaults {
protected:
    void SetUp() override {
        DiskFaults::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        mnt = dir.Path() / "small";
        fs::create_directory(mnt);
        if (::mount("tmpfs", mnt.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted = true;
        // Reserved words and comments double the size: some 80 KiB of document from 32 KiB of source.
        while (source.size() < (32u << 10)) source += "begin { c } end;\r\n";
        test::WriteFile((mnt / "full.pas").string(), source);
        test::WriteFile((mnt / "full.pas.htm").string(), kOld);
    }
    void TearDown() override {
        if (mounted) ::umount2(mnt.c_str(), MNT_DETACH);
    }
    void ExpectUntouched() {
        EXPECT_EQ(Names(mnt), Sorted({"full.pas", "full.pas.htm"}));
        EXPECT_EQ(test::ReadFile((mnt / "full.pas.htm").string()), kOld);
        EXPECT_EQ(test::ReadFile((mnt / "full.pas").string()), source);
    }

    fs::path mnt;
    bool mounted = false;
    std::string source;
};

TEST_F(FullDisk, EngineThrowsAndLeavesTheOlderDocument) {
    const std::string src = (mnt / "full.pas").string();
    try {
        engine.ConvertFile(src, src + ".htm");
        FAIL() << "the document fitted; make it larger";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), src + ".htm");
        EXPECT_EQ(e.Error(), ENOSPC);
    }
    ExpectUntouched();
}

TEST_F(FullDisk, CliReportsItAndGoesOn) {
    test::WriteFile((mnt / "tiny.pas").string(), "end.");
    // One at a time: in parallel, tiny.pas could rightly fail too while full.pas holds the space.
    const CliResult r = RunCli(mnt, {"--html", "-j", "1", "full.pas", "tiny.pas"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "vornikel-cli: \"full.pas\" kan niet worden omgezet naar \"full.pas.htm\": "
              "Geen ruimte meer over op apparaat\n");
    // The space the failed document took is free again: the next one fits.
    EXPECT_EQ(test::ReadFile((mnt / "tiny.pas.htm").string()), test::ConvertedText("end.", false));
    fs::remove(mnt / "tiny.pas");
    fs::remove(mnt / "tiny.pas.htm");
    ExpectUntouched();
}

}  // namespace
}  // namespace vornikel::faults
