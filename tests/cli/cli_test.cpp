// End-to-end tests of vornikel-cli: the built executable run in a temporary directory, checked by its
// exit status, its messages and the documents it leaves, which must be the engine's own bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_process.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::test {
namespace {

namespace fs = std::filesystem;

TEST_F(CliTest, UsageErrorsExitTwoAndWriteNothing) {
    Put("a.pas");
    Put("b.pas");
    Put("x/a.pas");
    Put("y/a.pas");
    const std::vector<std::string> before = Names();
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
        Stdin input = {};
    } cases[] = {
        {"nothing", {}, "kies het formaat"},
        {"no format", {"a.pas"}, "kies het formaat"},
        {"both formats", {"--rtf", "--html", "a.pas"}, "kies één formaat"},
        {"no path", {"--html"}, "minstens één bestand"},
        {"unknown option", {"--html", "--kleur", "a.pas"}, "onbekende optie \"--kleur\""},
        {"unknown option with a line break",
         {"--html", "--kl\neur\x1b[2J", "a.pas"},
         "onbekende optie \"--kl\\neur\\033[2J\""},
        {"dash name without --", {"--html", "-a.pas"}, "onbekende optie \"-a.pas\""},
        {"value on a switch", {"--rtf=ja", "a.pas"}, "neemt geen waarde"},
        {"mask without value", {"--html", "a.pas", "--mask"}, "--mask verwacht"},
        {"jobs zero", {"--html", "-j", "0", "a.pas"}, "ongeldig aantal taken \"0\""},
        {"jobs not a number", {"--html", "-j4x", "a.pas"}, "ongeldig aantal taken \"4x\""},
        {"jobs huge", {"--html", "--jobs=100000", "a.pas"}, "ongeldig aantal taken"},
        {"jobs one past the bound", {"--html", "-j", "1025", "a.pas"}, "ongeldig aantal taken \"1025\""},
        {"jobs missing", {"--html", "a.pas", "-j"}, "-j verwacht een aantal"},
        {"stdout with two files", {"--html", "--stdout", "a.pas", "b.pas"}, "precies één bestand"},
        {"stdout with a directory", {"--html", "--stdout", "."}, "niet met een map"},
        {"output dir missing", {"--html", "a.pas", "-d"}, "optie -d verwacht een mapnaam"},
        {"output dir empty", {"--html", "--output-dir=", "a.pas"}, "optie --output-dir verwacht een mapnaam"},
        {"output dir given empty", {"--html", "-d", "", "a.pas"}, "optie -d verwacht een mapnaam"},
        {"output dir is a file", {"--html", "-db.pas", "a.pas"}, "-d: \"b.pas\" is geen map"},
        {"output dir and -o", {"--html", "-d", "out", "-o", "a.htm", "a.pas"}, "-d en -o gaan niet samen"},
        {"output dir and --stdout",
         {"--html", "--stdout", "--output-dir=out", "a.pas"},
         "--output-dir en --stdout gaan niet samen"},
        {"output dir and -", {"--html", "-d", "out", "a.pas", "-"}, "-d werkt niet met de standaardinvoer"},
        {"output dir and implied stdin",
         {"--html", "-d", "out"},
         "-d werkt niet met de standaardinvoer",
         Stdin::Bytes("begin")},
        {"output dir, two sources one document",
         {"--rtf", "-d", "out", "a.pas", "x/a.pas"},
         "\"a.pas\" en \"x/a.pas\" zouden allebei het document \"out/a.pas.rtf\" worden"},
        {"output dir, a file and a directory's file",
         {"--html", "-d", "out", "-j", "2", "x/a.pas", "y"},
         "\"x/a.pas\" en \"y/a.pas\" zouden allebei het document \"out/a.pas.htm\" worden"},
        {"output dir, the clash late in the list",
         {"--html", "-d", "out", "b.pas", "x", "y"},
         "\"x/a.pas\" en \"y/a.pas\" zouden allebei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectUsageError(Run(c.args, {.input = c.input}), c.message);
    }
    EXPECT_EQ(Names(), before) << "nothing written";
    EXPECT_EQ(test::Names(dir_.Path() / "x"), std::vector<std::string>{"a.pas"});

    // The bound itself is a valid number of jobs.
    const CliResult bound = Run({"--html", "--jobs=1024", "a.pas", "b.pas"});
    EXPECT_EQ(bound.exitCode, 0) << bound.err;
    EXPECT_TRUE(Exists("a.pas.htm") && Exists("b.pas.htm"));
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    for (const std::string opt : {"--help", "-h"}) {
        const CliResult r = Run({opt});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Gebruik: vornikel-cli --rtf|--html|--ansi|--latex [opties] PAD..."), std::string::npos);
        EXPECT_NE(r.out.find("Afsluitstatus"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    // Help wins over what else is wrong on the line, as people type it to find out what is.
    EXPECT_EQ(Run({"--html", "--help", "--kleur"}).exitCode, 0);
    const CliResult v = Run({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_TRUE(v.out.starts_with("vornikel-cli 1.")) << v.out;
}

// Each run converts the files in the order given; the messages say which were skipped or failed, in that
// order, and the exit status is the worst that happened (an I/O failure beats a skipped file).
TEST_F(CliTest, FilesInOrderWithMessagesAndExitStatus) {
    const struct {
        const char* name;
        std::vector<std::string> text, binary, outputDirs;
        std::vector<std::string> args;  // after the format
        int exitCode;
        std::string err;
        std::vector<std::string> converted;
    } cases[] = {
        {"all text", {"a.pas", "b.pas"}, {}, {}, {"b.pas", "a.pas"}, 0, "", {"a.pas", "b.pas"}},
        {"one not text",
         {"a.pas", "c.pas"},
         {"b.pas"},
         {},
         {"a.pas", "b.pas", "c.pas"},
         1,
         NotText("b.pas"),
         {"a.pas", "c.pas"}},
        {"empty file is not text", {"a.pas"}, {"e.pas"}, {}, {"e.pas", "a.pas"}, 1, NotText("e.pas"), {"a.pas"}},
        {"missing file",
         {"a.pas"},
         {},
         {},
         {"weg.pas", "a.pas"},
         2,
         "vornikel-cli: \"weg.pas\" kan niet worden gelezen: Bestand of map bestaat niet\n",
         {"a.pas"}},
        {"output is a directory",
         {"a.pas", "b.pas", "c.pas"},
         {},
         {"b.pas"},
         {"a.pas", "b.pas", "c.pas"},
         2,
         "vornikel-cli: \"b.pas\" kan niet worden omgezet naar \"b.pas.EXT\": Is een map\n",
         {"a.pas", "c.pas"}},
        {"failure beats not text",
         {"a.pas"},
         {"x.pas"},
         {"a.pas"},
         {"x.pas", "a.pas"},
         2,
         NotText("x.pas") + "vornikel-cli: \"a.pas\" kan niet worden omgezet naar \"a.pas.EXT\": Is een map\n",
         {}},
        {"spaces and a leading dash",
         {"my unit.pas", "-x.pas"},
         {},
         {},
         {"--", "my unit.pas", "-x.pas"},
         0,
         "",
         {"my unit.pas", "-x.pas"}},
        {"the output of an earlier run", {"a.pas.EXT"}, {}, {}, {"a.pas.EXT"}, 0, "", {"a.pas.EXT"}},
    };
    for (const bool rtf : {false, true}) {
        const std::string ext = rtf ? "rtf" : "htm";
        const auto withExt = [&](std::string s) {
            for (auto at = s.find("EXT"); at != std::string::npos; at = s.find("EXT")) s.replace(at, 3, ext);
            return s;
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (rtf ? " (rtf)" : " (html)"));
            TempDir dir;
            for (const auto& f : c.text) WriteFile(dir.Path() / withExt(f), kUnit);
            for (const auto& f : c.binary) WriteFile(dir.Path() / f, f[0] == 'e' ? "" : kBinary);
            for (const auto& f : c.outputDirs) fs::create_directory(dir.Path() / (f + "." + ext));
            std::vector<std::string> args = {rtf ? "--rtf" : "--html", "-j", "2"};
            for (const auto& a : c.args) args.push_back(withExt(a));

            const CliResult r = RunCli(dir.Path(), args);
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_EQ(r.err, withExt(c.err));
            EXPECT_EQ(r.out, "");
            for (const auto& f : c.converted) {
                const std::string doc = withExt(f) + "." + ext;
                ASSERT_TRUE(fs::is_regular_file(dir.Path() / doc)) << doc;
                EXPECT_EQ(ReadFile(dir.Path() / doc), test::ConvertedText(kUnit, rtf)) << doc;
            }
            for (const auto& f : c.binary) EXPECT_FALSE(fs::exists(dir.Path() / (f + "." + ext)));
        }
    }
}

// The system's reasons come in Dutch whatever the user's language, each failure on one line.
TEST_F(CliTest, ReasonsInDutchWhateverTheLanguage) {
    Put("a.pas");
    Put("b.pas");
    fs::create_directory(dir_.Path() / "b.pas.htm");
    fs::create_symlink("loop.pas", dir_.Path() / "loop.pas");
    const std::string longName(300, 'n');
    const struct {
        const char* name;
        std::string path;
        std::string err;
    } cases[] = {
        {"ENOENT", "weg.pas", "\"weg.pas\" kan niet worden gelezen: Bestand of map bestaat niet"},
        {"ENOTDIR", "a.pas/x.pas", "\"a.pas/x.pas\" kan niet worden gelezen: Is geen map"},
        {"ELOOP", "loop.pas",
         "\"loop.pas\" kan niet worden gelezen: Te veel niveaus van symbolische koppelingen -- vermoedelijk een lus"},
        {"ENAMETOOLONG", longName, "\"" + longName + "\" kan niet worden gelezen: Bestandsnaam is te lang"},
        {"EISDIR", "b.pas", "\"b.pas\" kan niet worden omgezet naar \"b.pas.htm\": Is een map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = Run({"--html", c.path}, {.environment = {"LANGUAGE=en_US:de", "LANG=en_US.UTF-8"}});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "vornikel-cli: " + c.err + "\n");
    }
}

TEST_F(CliTest, ExistingDocumentIsReplacedAndNoTemporaryFileStays) {
    Put("a.pas");
    Put("a.pas.htm", "old document");
    const CliResult r = Run({"--html", "a.pas"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(Read("a.pas.htm"), test::ConvertedText(kUnit, false));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.pas", "a.pas.htm"}));
}

// Directories are walked by mask, sorted by name in byte order, files before subdirectories; -r goes
// down but not through a link to a directory. All inputs are binary, so the messages show the order.
TEST_F(CliTest, DirectoriesFollowMaskOrderAndRecursion) {
    for (const char* f : {"d/b.pas", "d/B.pas", "d/a.PAS", "d/z.dpr", "d/c.txt", "d/k.pas.htm", "d/f.pp", "d/g.LPR",
                          "d/h.inc", "d/form.dfm", "d/sub/y.pas", "d/sub/deeper/x.dpr", "d/a-sub/w.pas", "top.pas"}) {
        Put(f, kBinary);
    }
    fs::create_directory_symlink("sub", dir_.Path() / "d" / "link");
    fs::create_symlink("b.pas", dir_.Path() / "d" / "ln.pas");  // a link to a file is that file
    fs::create_symlink("nowhere", dir_.Path() / "d" / "dangling.pas");
    ASSERT_TRUE(test::MakeFifo(dir_.Path() / "d" / "fifo.pas"));

    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> order;
    } cases[] = {
        {"default mask: Delphi's and Free Pascal's sources, not forms",
         {"d"},
         {"d/B.pas", "d/a.PAS", "d/b.pas", "d/f.pp", "d/g.LPR", "d/h.inc", "d/ln.pas", "d/z.dpr"}},
        {"trailing slash",
         {"d/"},
         {"d/B.pas", "d/a.PAS", "d/b.pas", "d/f.pp", "d/g.LPR", "d/h.inc", "d/ln.pas", "d/z.dpr"}},
        {"recursive",
         {"-r", "d"},
         {"d/B.pas", "d/a.PAS", "d/b.pas", "d/f.pp", "d/g.LPR", "d/h.inc", "d/ln.pas", "d/z.dpr", "d/a-sub/w.pas",
          "d/sub/y.pas", "d/sub/deeper/x.dpr"}},
        {"own mask with spaces", {"--mask", "*.txt; *.HTM", "d"}, {"d/c.txt", "d/k.pas.htm"}},
        {"files and directories mixed", {"top.pas", "d/sub", "d/z.dpr"}, {"top.pas", "d/sub/y.pas", "d/z.dpr"}},
        {"link to a directory given by name", {"d/link"}, {"d/link/y.pas"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--html", "-j", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        std::string expected;
        for (const auto& f : c.order) expected += NotText(f);
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(r.exitCode, c.order.empty() ? 0 : 1);
    }
}

// A directory in which nothing matches says so, naming the mask, and is no failure: people otherwise
// take the silence for a conversion of all their sources.
TEST_F(CliTest, WalkWithoutMatchingFilesSaysSo) {
    Put("empty/notes.txt");
    Put("only-below/sub/unit.pas");
    Put("full/unit.pas");
    const std::string kDefault = "\"*.pas;*.pp;*.dpr;*.lpr;*.inc\"";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"default mask",
         {"empty"},
         "vornikel-cli: map \"empty\" bevat geen bestanden die passen bij " + kDefault + "\n"},
        {"sources only in a subdirectory",
         {"only-below"},
         "vornikel-cli: map \"only-below\" bevat geen bestanden die passen bij " + kDefault + "\n"},
        {"found below with -r", {"-r", "only-below"}, ""},
        {"recursive with an own mask",
         {"-r", "--mask", "*.xyz", "."},
         "vornikel-cli: map \".\" en haar submappen bevatten geen bestanden die passen bij \"*.xyz\"\n"},
        {"among other paths, the mask escaped",
         {"--mask", "*.pas;*.x\ty", "full", "empty", "full/unit.pas"},
         "vornikel-cli: map \"empty\" bevat geen bestanden die passen bij \"*.pas;*.x\\ty\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--html"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(Exists("only-below/sub/unit.pas.htm"));
    EXPECT_TRUE(Exists("full/unit.pas.htm"));
}

TEST_F(CliTest, DirectoryConversionWritesBesideEachSource) {
    Put("src/main.dpr", "program Main;\nbegin\nend.\n");
    Put("src/units/util.pas");
    Put("src/units/notes.txt", "not converted");
    const CliResult r = Run({"--rtf", "-r", "src"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Read("src/main.dpr.rtf"), test::ConvertedText("program Main;\nbegin\nend.\n", true));
    EXPECT_EQ(Read("src/units/util.pas.rtf"), test::ConvertedText(kUnit, true));
    EXPECT_FALSE(Exists("src/units/notes.txt.rtf"));
}

TEST_F(CliTest, StdoutCarriesTheOneDocument) {
    Put("a.pas");
    Put("bin.pas", kBinary);
    for (const bool rtf : {false, true}) {
        SCOPED_TRACE(rtf ? "rtf" : "html");
        const CliResult r = Run({rtf ? "--rtf" : "--html", "--stdout", "a.pas"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, test::ConvertedText(kUnit, rtf));
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(Exists("a.pas.htm"));
    EXPECT_FALSE(Exists("a.pas.rtf"));

    const CliResult notText = Run({"--html", "--stdout", "bin.pas"});
    EXPECT_EQ(notText.exitCode, 1);
    EXPECT_EQ(notText.out, "");
    EXPECT_EQ(notText.err, NotText("bin.pas"));

    const CliResult missing = Run({"--html", "--stdout", "weg.pas"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "vornikel-cli: \"weg.pas\" kan niet worden gelezen: Bestand of map bestaat niet\n");
}

// The parallel run must give the very same documents and the very same messages, in the same order, as
// a run on one thread: many files of different sizes (so workers finish out of order), block comments
// that end the files open, skipped files and failures among them.
TEST_F(CliTest, ParallelRunEqualsSerialRun) {
    std::vector<std::string> sources;
    for (int i = 0; i < 300; ++i) {
        std::string s = "unit U" + std::to_string(i) + ";\n";
        for (int k = 0; k < (i * 37) % 400; ++k) s += "  if x < " + std::to_string(k) + " then { c } begin end;\r\n";
        // Large files that fail only at the end (their document's name is a directory) just before
        // skipped ones: the skip is found while the failure is still being written, yet reported after.
        if (i % 41 == 4) s.append(std::string(2 << 20, 'x'));
        if (i % 7 == 0) s += "(* left open";
        sources.push_back(std::move(s));
    }
    const auto makeTree = [&](const fs::path& root) {
        for (int i = 0; i < 300; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "t/%02d/f%03d.pas", i % 5, i);
            WriteFile(root / name, i % 41 == 5 ? kBinary : std::string_view(sources[i]));
            if (i % 53 == 8 || i % 41 == 4) fs::create_directory(root / (std::string(name) + ".rtf"));
        }
    };
    TempDir one, four;
    makeTree(one.Path());
    makeTree(four.Path());
    const CliResult serial = RunCli(one.Path(), {"--rtf", "-r", "-j", "1", "t"});
    const CliResult parallel = RunCli(four.Path(), {"--rtf", "-r", "-j", "4", "t"});

    EXPECT_EQ(serial.exitCode, 2);
    EXPECT_EQ(parallel.exitCode, serial.exitCode);
    EXPECT_EQ(parallel.err, serial.err);
    EXPECT_NE(serial.err.find(NotText("t/00/f005.pas")), std::string::npos);
    std::size_t documents = 0;
    for (const auto& e : fs::recursive_directory_iterator(one.Path() / "t")) {
        if (!e.is_regular_file() || e.path().extension() != ".rtf") continue;
        ++documents;
        const fs::path rel = fs::relative(e.path(), one.Path());
        EXPECT_EQ(ReadFile(four.Path() / rel), ReadFile(e.path())) << rel;
    }
    // 300 files, 8 binary (i % 41 == 5), 6 + 8 with the document's name taken by a directory.
    EXPECT_EQ(documents, 300u - 8u - 6u - 8u);
}

// A file of the list that is an earlier file's document is read only once that document is written,
// as on one thread, although the earlier file is large and a second worker is free at once.
// Also when the documents go into an output folder.
TEST_F(CliTest, ParallelRunReadsDocumentsOfEarlierFilesWhenWritten) {
    std::string big;
    while (big.size() < (3u << 20)) big += "begin Inc(Count); { comment } end;\n";
    Put("a.pas", big);
    const std::string twice = test::ConvertedText(test::ConvertedText(big, false), false);
    const struct {
        std::vector<std::string> args;
        const char* older;
        const char* second;
    } cases[] = {
        {{"a.pas", "a.pas.htm"}, "a.pas.htm", "a.pas.htm.htm"},
        {{"-d", "out", "a.pas", "out/a.pas.htm"}, "out/a.pas.htm", "out/a.pas.htm.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.older);
        Put(c.older, "an older document");
        std::vector<std::string> args = {"--html", "-j", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Not EXPECT_EQ: a failure would print megabytes.
        EXPECT_TRUE(Read(c.second) == twice);
    }
}

TEST_F(CliTest, ProgressLineOnlyOnATerminalWithManyFiles) {
    for (int i = 0; i < 60; ++i) Put("many/f" + std::to_string(i) + ".pas");
    Put("few/a.pas");
    const CliResult manyOnTerminal = Run({"--html", "many"}, {.onTerminal = true});
    EXPECT_EQ(manyOnTerminal.exitCode, 0);
    EXPECT_NE(manyOnTerminal.err.find("van 60 bestanden"), std::string::npos) << manyOnTerminal.err;
    // The line is wiped at the end, so the shell's prompt starts on a clean line.
    EXPECT_TRUE(manyOnTerminal.err.ends_with("\r\x1b[K")) << manyOnTerminal.err;

    EXPECT_EQ(Run({"--html", "few"}, {.onTerminal = true}).err, "");
    EXPECT_EQ(Run({"--html", "many"}).err, "");
}

// Root ignores permissions, so these run as an unprivileged user: an unreadable directory is reported
// in its place and the rest goes on; so is an unreadable source and a directory that cannot be written.
TEST_F(CliTest, UnreadableAndUnwritableThingsAreReportedAndTheRunGoesOn) {
    if (!CanTestPermissions()) GTEST_SKIP() << "needs setpriv to drop root";
    Put("p/a/one.pas");
    Put("p/b/secret.pas");
    Put("p/c/two.pas");
    Put("p/d/locked.pas");
    Put("p/e/three.pas");
    const fs::path p = dir_.Path() / "p";
    GiveToNobody(dir_.Path());  // the tree must belong to the user the tool runs as
    fs::permissions(p / "b", fs::perms::none);
    fs::permissions(p / "d" / "locked.pas", fs::perms::none);
    fs::permissions(p / "e", fs::perms::owner_read | fs::perms::owner_exec);

    const CliResult r = Run({"--html", "-r", "-j", "2", "p"}, {.asNobody = true});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "vornikel-cli: map \"p/b\" kan niet worden gelezen: Toegang geweigerd\n" +
                         NotText("p/d/locked.pas") +
                         "vornikel-cli: \"p/e/three.pas\" kan niet worden omgezet naar \"p/e/three.pas.htm\": "
                         "Toegang geweigerd\n");
    EXPECT_TRUE(Exists("p/a/one.pas.htm"));
    EXPECT_TRUE(Exists("p/c/two.pas.htm"));
    EXPECT_FALSE(Exists("p/e/three.pas.htm"));
}

}  // namespace
}  // namespace vornikel::test
