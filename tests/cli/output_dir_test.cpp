// -d DIR: the documents below an output folder instead of beside their sources. Where each document
// lands, what is converted once or never, folders made on the way or failing, and that the documents
// are the very bytes written beside the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.h"
#include "cli_process.h"
#include "test_support.h"

namespace vornikel::test {
namespace {

namespace fs = std::filesystem;

// Every regular file below `root` (links not followed), relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && !e.is_symlink()) files.insert(fs::relative(e.path(), root).string());
    }
    return files;
}

class OutputDirTest : public CliTest {};

// Each case starts from the same tree; `extra` files (a binary one when it names bin.pas) are made first.
// Then exactly the `documents` listed are new, each the document of its source.
TEST_F(OutputDirTest, DocumentsLandWhereTheTreeMirrors) {
    const struct {
        const char* name;
        std::vector<std::string> extra;
        std::vector<std::string> args;                               // after --html
        std::vector<std::pair<std::string, std::string>> documents;  // document, source
        int exitCode = 0;
        std::string err = {};
    } cases[] = {
        {"a file by its own name", {}, {"-d", "out", "src/sub/b.pas"}, {{"out/b.pas.htm", "src/sub/b.pas"}}},
        {"a directory at the top", {}, {"-d", "out", "src"}, {{"out/a.pas.htm", "src/a.pas"}}},
        {"a directory's tree",
         {},
         {"-r", "--output-dir", "out", "src"},
         {{"out/a.pas.htm", "src/a.pas"},
          {"out/sub/b.pas.htm", "src/sub/b.pas"},
          {"out/sub/deeper/c.dpr.htm", "src/sub/deeper/c.dpr"}}},
        {"trailing slashes, attached",
         {},
         {"-r", "-dout/", "src/"},
         {{"out/a.pas.htm", "src/a.pas"},
          {"out/sub/b.pas.htm", "src/sub/b.pas"},
          {"out/sub/deeper/c.dpr.htm", "src/sub/deeper/c.dpr"}}},
        {"missing folders several deep", {}, {"--output-dir=o/p/q", "top.pas"}, {{"o/p/q/top.pas.htm", "top.pas"}}},
        {"files and a subdirectory",
         {},
         {"-r", "-d", "out", "top.pas", "src/sub"},
         {{"out/top.pas.htm", "top.pas"},
          {"out/b.pas.htm", "src/sub/b.pas"},
          {"out/deeper/c.dpr.htm", "src/sub/deeper/c.dpr"}}},
        {"mask",
         {},
         {"-r", "--mask", "*.dpr", "-d", "out", "src"},
         {{"out/sub/deeper/c.dpr.htm", "src/sub/deeper/c.dpr"}}},
        {"the same file named twice", {}, {"-d", "out", "top.pas", "./top.pas"}, {{"out/top.pas.htm", "top.pas"}}},
        {"named and in its directory", {}, {"-d", "out", "src/a.pas", "src"}, {{"out/a.pas.htm", "src/a.pas"}}},
        {"a file not text named twice is reported once",
         {"bin.pas"},
         {"-d", "out", "bin.pas", "./bin.pas", "top.pas"},
         {{"out/top.pas.htm", "top.pas"}},
         1,
         NotText("bin.pas")},
        {"the same file for two documents is converted for each",
         {},
         {"-r", "-d", "out", "src/sub/b.pas", "src"},
         {{"out/b.pas.htm", "src/sub/b.pas"},
          {"out/a.pas.htm", "src/a.pas"},
          {"out/sub/b.pas.htm", "src/sub/b.pas"},
          {"out/sub/deeper/c.dpr.htm", "src/sub/deeper/c.dpr"}}},
        // src/out/old.pas would be converted if the output folder were walked.
        {"the output folder inside the tree is not walked",
         {"src/out/old.pas"},
         {"-r", "--mask", "*", "-d", "src/out", "src"},
         {{"src/out/a.pas.htm", "src/a.pas"},
          {"src/out/notes.txt.htm", "src/notes.txt"},
          {"src/out/sub/b.pas.htm", "src/sub/b.pas"},
          {"src/out/sub/deeper/c.dpr.htm", "src/sub/deeper/c.dpr"}}},
        {"nor when named through a link",
         {"src/out/old.pas"},
         {"-r", "-d", "link", "src"},
         {{"src/out/a.pas.htm", "src/a.pas"},
          {"src/out/sub/b.pas.htm", "src/sub/b.pas"},
          {"src/out/sub/deeper/c.dpr.htm", "src/sub/deeper/c.dpr"}}},
        {"a file where a folder must be made",
         {"out/sub"},
         {"-r", "-j", "2", "-d", "out", "src"},
         {{"out/a.pas.htm", "src/a.pas"}},
         2,
         "vornikel-cli: \"src/sub/b.pas\" kan niet worden omgezet: map \"out/sub\" kan niet worden gemaakt: Bestand "
         "bestaat al\n"
         "vornikel-cli: \"src/sub/deeper/c.dpr\" kan niet worden omgezet: map \"out/sub\" kan niet worden gemaakt: "
         "Bestand bestaat al\n"},
    };
    const std::vector<std::pair<std::string, std::string>> tree = {
        {"src/a.pas", "unit A;"},
        {"src/notes.txt", "notes"},
        {"src/sub/b.pas", "{ b } begin end."},
        {"src/sub/deeper/c.dpr", "program C;"},
        {"top.pas", std::string(kUnit)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, bytes] : tree) WriteFile(dir.Path() / name, bytes);
        for (const auto& name : c.extra) WriteFile(dir.Path() / name, name == "bin.pas" ? kBinary : kUnit);
        fs::create_directory_symlink("src/out", dir.Path() / "link");
        const std::set<std::string> before = FilesBelow(dir.Path());

        std::vector<std::string> args = {"--html"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = RunCli(dir.Path(), args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);

        std::set<std::string> added;
        std::ranges::set_difference(FilesBelow(dir.Path()), before, std::inserter(added, added.end()));
        std::set<std::string> expected;
        for (const auto& [document, source] : c.documents) {
            expected.insert(document);
            if (fs::is_regular_file(dir.Path() / document)) {
                EXPECT_EQ(ReadFile(dir.Path() / document), ConvertedText(ReadFile(dir.Path() / source), false))
                    << document;
            }
        }
        EXPECT_EQ(added, expected) << "exactly these documents, no temporary file";
    }
}

// The documents in an output folder are the bytes written beside the sources, in both formats and with
// line numbers; and -j 4 gives the documents and messages of -j 1, with files that are not text and a
// folder that cannot be made among them.
TEST_F(OutputDirTest, SameDocumentsAsBesideTheSourceAndInParallel) {
    const auto makeTree = [](const fs::path& root) {
        for (int i = 0; i < 60; ++i) {
            std::string s = "unit U" + std::to_string(i) + ";\r\n";
            for (int k = 0; k < (i * 29) % 300; ++k) s += "  if x < " + std::to_string(k) + " then { c } begin end;\n";
            if (i % 5 == 0) s += "(* left open";
            const std::string name = "t/d" + std::to_string(i % 4) + "/s" + std::to_string(i % 3) + "/f" +
                                     std::to_string(i) + (i % 2 ? ".pas" : ".dpr");
            WriteFile(root / name, i % 11 == 3 ? std::string(kBinary) : s);
        }
    };
    for (const bool rtf : {false, true}) {
        for (const bool numbers : {false, true}) {
            SCOPED_TRACE(std::string(rtf ? "RTF" : "HTML") + (numbers ? " with numbers" : ""));
            const std::string ext = rtf ? ".rtf" : ".htm";
            std::vector<std::string> args = {rtf ? "--rtf" : "--html", "-r"};
            if (numbers) args.push_back("-n");
            TempDir beside, serial, parallel;
            for (const auto* d : {&beside, &serial, &parallel}) makeTree(d->Path());
            // In the parallel run and the serial run alike, one folder cannot be made.
            WriteFile(serial.Path() / "out/d2/s1", "in the way");
            WriteFile(parallel.Path() / "out/d2/s1", "in the way");

            std::vector<std::string> withDir = args;
            withDir.insert(withDir.end(), {"-d", "out", "t"});
            std::vector<std::string> besideArgs = args;
            besideArgs.push_back("t");
            const CliResult b = RunCli(beside.Path(), besideArgs);
            withDir.insert(withDir.begin(), {"-j", "1"});
            const CliResult s = RunCli(serial.Path(), withDir);
            withDir[1] = "4";
            const CliResult p = RunCli(parallel.Path(), withDir);

            EXPECT_EQ(b.exitCode, 1);
            EXPECT_EQ(s.exitCode, 2);
            EXPECT_EQ(p.exitCode, s.exitCode);
            EXPECT_EQ(p.err, s.err);
            EXPECT_NE(s.err.find("vornikel-cli: \"t/d2/s1/f10.dpr\" kan niet worden omgezet: map \"out/d2/s1\" kan "
                                 "niet worden gemaakt"),
                      std::string::npos)
                << s.err;
            // A file that is not text needs no folder: it is reported as such, also where none can be made.
            EXPECT_NE(s.err.find(NotText("t/d2/s1/f58.dpr")), std::string::npos) << s.err;
            std::size_t documents = 0;
            for (const auto& rel : FilesBelow(beside.Path() / "t")) {
                if (!rel.ends_with(ext)) continue;
                const bool blocked = rel.starts_with("d2/s1/");
                EXPECT_EQ(fs::exists(serial.Path() / "out" / rel), !blocked) << rel;
                if (blocked) continue;
                ++documents;
                const std::string expected = ReadFile(beside.Path() / "t" / rel);
                EXPECT_TRUE(ReadFile(serial.Path() / "out" / rel) == expected) << rel;
                EXPECT_TRUE(ReadFile(parallel.Path() / "out" / rel) == expected) << rel;
            }
            // 60 sources, 6 not text (i % 11 == 3), 4 more in the folder that cannot be made (i % 12 == 10).
            EXPECT_EQ(documents, 60u - 6u - 4u);
            EXPECT_EQ(FilesBelow(serial.Path() / "out").size(), documents + 1);  // and the file in the way
            EXPECT_EQ(FilesBelow(parallel.Path() / "out").size(), documents + 1);
        }
    }
}

// Root ignores permissions, so this runs as an unprivileged user: an output folder that cannot be
// written into, and one that cannot be made there, each named with the reason; the others go on.
TEST_F(OutputDirTest, FoldersThatCannotBeWrittenOrMade) {
    if (!CanTestPermissions()) GTEST_SKIP() << "needs setpriv to drop root";
    Put("src/a.pas");
    Put("src/sub/b.pas");
    Put("locked/sub/old.txt", "older");
    GiveToNobody(dir_.Path());
    fs::permissions(dir_.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(dir_.Path() / "locked" / "sub", fs::perms::owner_read | fs::perms::owner_exec);

    const CliResult r = Run({"--html", "-r", "-d", "locked", "src"}, {.asNobody = true});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "vornikel-cli: \"src/a.pas\" kan niet worden omgezet: map \"locked\" kan niet worden beschreven: Toegang "
              "geweigerd\n"
              "vornikel-cli: \"src/sub/b.pas\" kan niet worden omgezet: map \"locked/sub\" kan niet worden beschreven: "
              "Toegang geweigerd\n");
    const CliResult made = Run({"--html", "-r", "-d", "locked/new", "src"}, {.asNobody = true});
    EXPECT_EQ(made.exitCode, 2);
    EXPECT_EQ(made.err,
              "vornikel-cli: \"src/a.pas\" kan niet worden omgezet: map \"locked/new\" kan niet worden gemaakt: "
              "Toegang geweigerd\n"
              "vornikel-cli: \"src/sub/b.pas\" kan niet worden omgezet: map \"locked/new\" kan niet worden gemaakt: "
              "Toegang geweigerd\n");
    EXPECT_EQ(FilesBelow(dir_.Path() / "locked"), std::set<std::string>{"sub/old.txt"});
    EXPECT_EQ(FilesBelow(dir_.Path() / "src"), (std::set<std::string>{"a.pas", "sub/b.pas"}));
}

}  // namespace
}  // namespace vornikel::test
