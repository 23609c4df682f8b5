// Whole trees: directories the user may not read under -r, a directory of 100,000 files converted with
// bounded memory, and a parallel run over more files than the window of outcomes waiting to be reported.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fault_support.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::faults {
namespace {

constexpr std::string_view kUnit = "unit U;\r\ninterface\r\nimplementation\r\nend.\r\n";

// Under -r, run as an unprivileged user: a directory that cannot be listed is reported in its place; one
// that can be listed but not entered has its files reported as not text (they cannot be opened) and its
// subdirectories as unreadable. Nothing is written in or beside them, and the rest of the tree is done.
TEST(Trees, UnreadableDirectoriesUnderRecursion) {
    if (!CanTestPermissions()) GTEST_SKIP() << "needs setpriv or an unprivileged user";
    test::TempDir dir;
    const fs::path t = dir.Path() / "t";
    for (const char* f :
         {"t/a/one.pas", "t/b/hidden.pas", "t/c/listed.pas", "t/c/sub/deep.pas", "t/d/below.pas", "t/e/z.pas"}) {
        fs::create_directories((dir.Path() / f).parent_path());
        test::WriteFile((dir.Path() / f).string(), kUnit);
    }
    GiveToNobody(dir.Path());
    fs::permissions(t / "b", fs::perms::none);                                 // not listed, not entered
    fs::permissions(t / "c", fs::perms::owner_read);                           // listed, not entered
    fs::permissions(t / "d", fs::perms::owner_write | fs::perms::owner_exec);  // entered, not listed

    const CliResult r = RunCli(dir.Path(), {"--html", "-r", "t"}, {.asNobody = true});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "vornikel-cli: map \"t/b\" kan niet worden gelezen: Toegang geweigerd\n" +
                         NotText("t/c/listed.pas") +
                         "vornikel-cli: map \"t/c/sub\" kan niet worden gelezen: Toegang geweigerd\n"
                         "vornikel-cli: map \"t/d\" kan niet worden gelezen: Toegang geweigerd\n");
    EXPECT_EQ(test::ReadFile((t / "a" / "one.pas.htm").string()), test::ConvertedText(kUnit, false));
    EXPECT_EQ(test::ReadFile((t / "e" / "z.pas.htm").string()), test::ConvertedText(kUnit, false));
    for (const char* d : {"b", "c", "d"}) fs::permissions(t / d, fs::perms::owner_all);
    EXPECT_EQ(Names(t / "b"), std::vector<std::string>{"hidden.pas"});
    EXPECT_EQ(Names(t / "c"), (std::vector<std::string>{"listed.pas", "sub"}));
    EXPECT_EQ(Names(t / "d"), std::vector<std::string>{"below.pas"});
    EXPECT_TRUE(HiddenFiles(dir.Path()).empty());
}

// 100,000 files in one directory: every one converted, and the tool's memory stays far below what
// holding their documents (or even one buffer per file) would take.
TEST(Trees, HundredThousandFilesWithBoundedMemory) {
    // Under the sanitizers every file costs a millisecond and more; a tenth still checks every outcome.
    const int kFiles = Sanitized() ? 10'000 : 100'000;
    test::TempDir dir;
    const fs::path many = dir.Path() / "many";
    fs::create_directory(many);
    char name[32];
    for (int i = 0; i < kFiles; ++i) {
        std::snprintf(name, sizeof name, "f%06d.pas", i);
        test::WriteFile((many / name).string(), kUnit);
    }
    const CliResult r = RunCli(dir.Path(), {"--html", "-j", "2", "many"}, {.limit = std::chrono::seconds(300)});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 500);
    EXPECT_EQ(r.err, "");

    std::size_t documents = 0, others = 0;
    DIR* d = ::opendir(many.c_str());
    ASSERT_NE(d, nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (n.ends_with(".pas.htm")) {
            ++documents;
        } else if (!n.ends_with(".pas")) {
            ++others;
        }
    }
    ::closedir(d);
    EXPECT_EQ(documents, static_cast<std::size_t>(kFiles));
    EXPECT_EQ(others, 0u) << "temporary files left behind";
    const std::string expected = test::ConvertedText(kUnit, false);
    for (const int i : {0, 4'321, kFiles - 1}) {
        std::snprintf(name, sizeof name, "f%06d.pas.htm", i);
        EXPECT_EQ(test::ReadFile((many / name).string()), expected) << name;
    }
    // The sanitizers hold freed memory back on purpose, so the bound only applies to a plain build.
    RecordProperty("peak_rss_kb", std::to_string(r.peakRssKb));
    if (!Sanitized()) {
        EXPECT_LT(r.peakRssKb, 200 * 1024) << "peak memory in KiB";
    }
}

// More files than the parallel run keeps waiting to be reported (it wraps around its window twice),
// a large file early on that lets the other workers run ahead, and skipped and failed files past
// the first window: -j 8 must leave the same documents and say the same things as -j 1.
TEST(Trees, ParallelRunMatchesSerialRunAcrossTheReportWindow) {
    constexpr int kFiles = 2'500;
    std::vector<std::string> sources(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        std::string s = "unit U" + std::to_string(i) + ";\r\n";
        for (int k = 0; k < i % 23; ++k) s += "  begin x := " + std::to_string(k) + "; (* c *) end;\r\n";
        if (i == 3) s += std::string(24 << 20, 'w');
        if (i % 11 == 0) s += "{ left open";
        sources[i] = std::move(s);
    }
    const auto makeTree = [&](const fs::path& root) {
        fs::create_directory(root / "t");
        char name[32];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "t/f%04d.pas", i);
            const bool binary = i % 997 == 5;
            test::WriteFile((root / name).string(), binary ? std::string_view("\x02 bin") : sources[i]);
            if (i % 1009 == 7) fs::create_directory(root / (std::string(name) + ".rtf"));  // cannot be written
        }
    };
    test::TempDir one, eight;
    makeTree(one.Path());
    makeTree(eight.Path());
    const CliResult serial = RunCli(one.Path(), {"--rtf", "-j", "1", "t"});
    const CliResult parallel = RunCli(eight.Path(), {"--rtf", "-j", "8", "t"});

    EXPECT_EQ(serial.exitCode, 2);
    EXPECT_EQ(parallel.exitCode, serial.exitCode);
    EXPECT_EQ(parallel.err, serial.err);
    EXPECT_NE(serial.err.find(NotText("t/f1999.pas")), std::string::npos) << serial.err;
    EXPECT_NE(serial.err.find("vornikel-cli: \"t/f2025.pas\" kan niet worden omgezet"), std::string::npos)
        << serial.err;
    std::size_t documents = 0;
    for (const auto& name : Names(one.Path() / "t")) {
        if (!name.ends_with(".rtf") || fs::is_directory(one.Path() / "t" / name)) continue;
        ++documents;
        ASSERT_EQ(test::ReadFile((eight.Path() / "t" / name).string()),
                  test::ReadFile((one.Path() / "t" / name).string()))
            << name;
    }
    // 3 binary (i % 997 == 5: 5, 1002, 1999) and 3 unwritable (i % 1009 == 7: 7, 1016, 2025).
    EXPECT_EQ(documents, static_cast<std::size_t>(kFiles - 3 - 3));
    EXPECT_EQ(Names(eight.Path() / "t").size(), Names(one.Path() / "t").size());
}

}  // namespace
}  // namespace vornikel::faults
