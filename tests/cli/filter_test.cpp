// vornikel-cli in a pipeline: standard input as the source "-" (its document on standard output, the
// same bytes as for a file), -o naming where the one document goes, and -n numbering the lines.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_process.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing to CliTest; it gives these tests a suite name of their own and a base for the
// parameterised ones.
class FilterTest : public CliTest {};

// One input for FromStandardInput. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct Source {
    const char* name;
    // A std::string because the bytes may include zeros: the Binary entry passes its length, 6,
    // since a plain literal would end at the first zero.
    std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes,
// which run to more than 300000 for the large entries.
void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

// EightBit and Utf8 hold the same letter, as the single byte e9 and as the pair c3 a9. The two
// large entries differ in the same way, but only in their last bytes, so the encoding cannot be
// settled from the start of the stream.
const Source kSources[] = {
    {"EightBit", "{ caf\xe9 }\r\nbegin end.\r\n"},
    {"Utf8", "{ caf\xc3\xa9 }\r\nbegin end.\r\n"},
    {"Utf8WithBom", "\xef\xbb\xbf{ caf\xc3\xa9 }\r\nbegin\r\n"},
    {"EndMark", "begin\r\nend.\x1a\xc3 not read"},
    {"LineEnds", "a\rb\nc\r\nd\n\re"},
    {"Empty", ""},
    {"Binary", std::string("PK\x03\x04\0\0", 6)},
    // Larger than a read buffer, so the stream is copied aside; its one UTF-8 character comes last.
    {"LargeUtf8Late", std::string(300000, 'x') + "\r\n(* end *)\r\n\xc3\xa9"},
    {"LargeEightBitLate", std::string(300000, 'x') + "\r\n\xe9"},
};

class FromStandardInput : public FilterTest, public testing::WithParamInterface<Source> {};

// The document, messages and exit status for the bytes as a file, and then as "-", as a pipe with no
// PATH and as a file redirected with no PATH: the same but for the name.
TEST_P(FromStandardInput, SameAsTheFile) {
    const Source& s = GetParam();
    Put("s.pas", s.bytes);
    // Two formats, with and without numbers, make four rounds. Each runs once on the file and
    // three times on standard input, 16 runs for each source.
    for (const bool rtf : {false, true}) {
        for (const bool numbers : {false, true}) {
            SCOPED_TRACE(std::string(rtf ? "RTF" : "HTML") + (numbers ? " with numbers" : ""));
            std::vector<std::string> args = {rtf ? "--rtf" : "--html"};
            if (numbers) args.push_back("-n");
            std::vector<std::string> withFile = args;
            withFile.push_back("s.pas");
            const CliResult file = Run(withFile);
            // A failed run has no document to read, so the expected output is then empty: standard
            // input that is refused must put nothing on standard output.
            const std::string document = file.exitCode == 0 ? Read(rtf ? "s.pas.rtf" : "s.pas.htm") : "";
            std::string err = file.err;
            // The quoted name is 5 + 2 = 7 characters long. With no message there is nothing to
            // find, and the expected text stays empty.
            if (const auto at = err.find("\"s.pas\""); at != std::string::npos) err.replace(at, 7, "\"-\"");

            std::vector<std::string> withDash = args;
            withDash.push_back("-");
            const struct {
                const char* how;
                std::vector<std::string> args;
                Stdin input;
            } runs[] = {
                {"-", withDash, Stdin::Bytes(s.bytes)},
                {"pipe", args, Stdin::Bytes(s.bytes)},
                {"redirect", args, Stdin::File(dir_.Path() / "s.pas")},
            };
            for (const auto& run : runs) {
                SCOPED_TRACE(run.how);
                const CliResult r = Run(run.args, {.input = run.input});
                EXPECT_EQ(r.exitCode, file.exitCode);
                EXPECT_EQ(r.err, err);
                // A boolean comparison keeps a mismatch from printing both large documents.
                EXPECT_TRUE(r.out == document) << "the document differs from the file's";
            }
        }
    }
}

// The last argument names each test after its source; without it GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(Sources, FromStandardInput, testing::ValuesIn(kSources),
                         [](const auto& p) { return std::string(p.param.name); });

// Separates an implied standard input from a named one: without a PATH, an input that offers
// nothing is a usage error, while "-" makes it a source that succeeds or fails like a file.
TEST_F(FilterTest, StandardInputThatHoldsNothing) {
    Put("a.pas");
    // A terminal or /dev/null without a PATH: the usage error, as before; stdin is never read.
    for (const Stdin& in : {Stdin::Terminal(), Stdin::Null(), Stdin::Closed()}) {
        // A terminal gives no end of file by itself, so a program that tried to read it would
        // hang. The limit turns that into a failure of timedOut after 30 seconds.
        const CliResult r = Run({"--html"}, {.limit = std::chrono::seconds(30), .input = in});
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("minstens één bestand"), std::string::npos) << r.err;
    }
    // "-" named: a closed standard input is a source that cannot be read, as a missing file is.
    const CliResult missing = Run({"--html", "weg.pas"});
    const CliResult closed = Run({"--html", "-"}, {.input = Stdin::Closed()});
    EXPECT_EQ(closed.exitCode, missing.exitCode);
    // Same exit status and same sentence as for the missing file; only the system's reason
    // differs, a bad descriptor here and a missing file there.
    EXPECT_EQ(closed.err, "vornikel-cli: \"-\" kan niet worden gelezen: Ongeldige bestandsdescriptor\n");
    EXPECT_EQ(missing.err, "vornikel-cli: \"weg.pas\" kan niet worden gelezen: Bestand of map bestaat niet\n");
    // "-" among other sources: its document on standard output, theirs beside them; "-" once only.
    const CliResult mixed = Run({"--html", "a.pas", "-"}, {.input = Stdin::Bytes("begin")});
    EXPECT_EQ(mixed.exitCode, 0) << mixed.err;
    // The stream holds "begin" and a.pas holds kUnit, so documents sent to each other's place
    // would be noticed.
    EXPECT_EQ(mixed.out, ConvertedText("begin", false));
    EXPECT_EQ(Read("a.pas.htm"), ConvertedText(kUnit, false));
    const CliResult twice = Run({"--html", "-", "-"}, {.input = Stdin::Bytes("begin")});
    // A stream can be read to its end only once, so a second "-" is refused as a usage error.
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_NE(twice.err.find("\"-\" (de standaardinvoer) kan maar één keer"), std::string::npos) << twice.err;
}

TEST_F(FilterTest, FileNamedDashIsReachedAsDotSlashDash) {
    Put("-", "begin");
    // The file holds "begin" and the stream "end", so the document shows which was read. It also
    // lands beside the file as "-.rtf", with nothing on standard output.
    const CliResult r = Run({"--rtf", "./-"}, {.input = Stdin::Bytes("end")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("-.rtf"), ConvertedText("begin", true));
    const CliResult help = Run({"--help"});
    EXPECT_NE(help.out.find("./-"), std::string::npos);
}

// A stream whose writer stops half-way (killed, or done): the document of what came, and nothing left
// in the temporary directory; nor when the converter itself is killed while it copies the stream.
TEST_F(FilterTest, StreamEndingHalfWayLeavesNothingBehind) {
    // A temporary directory of its own, handed over through TMPDIR, so that anything left in it
    // can only come from these runs.
    TempDir tmp;
    const std::vector<std::string> environment = {"TMPDIR=" + tmp.Path().string()};
    std::string sent;
    // Adds whole lines until at least 3 << 20 = 3145728 bytes are there. The fragment added below
    // then ends inside a comment and without a line end.
    for (int i = 0; sent.size() < (3u << 20); ++i) sent += "  WriteLn('line " + std::to_string(i) + "'); { c }\r\n";
    sent += "  begin (* cut off her";

    CliProcess cut(dir_.Path(), {"--html", "-n", "-o", "cut.htm", "-"},
                   {.input = Stdin::Pipe(), .environment = environment});
    ASSERT_TRUE(cut.WriteStdin(sent));
    // Closing the pipe is what tells the converter that the stream has ended, so it must come
    // before Wait; otherwise both sides would wait for each other.
    cut.CloseStdin();
    const CliResult r = cut.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Set up like the command line, HTML with -n, so the expected document comes straight from the
    // engine for the same bytes.
    TParserEngine engine({.format = OutputFormat::kHtml, .lineNumbers = true});
    EXPECT_TRUE(Read("cut.htm") == engine.ConvertText(sent));
    EXPECT_TRUE(fs::is_empty(tmp.Path()));

    CliProcess killed(dir_.Path(), {"--html", "-o", "killed.htm", "-"},
                      {.input = Stdin::Pipe(), .environment = environment});
    ASSERT_TRUE(killed.WriteStdin(sent));  // past the first buffer: the document is under way
    ::kill(killed.Pid(), SIGKILL);
    // A death by signal is reported as in a shell: 128 + 9 = 137. SIGKILL cannot be caught, so no
    // cleanup in the converter can account for the empty directory checked next.
    EXPECT_EQ(killed.Wait().exitCode, 128 + SIGKILL);
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"cut.htm"})) << "no document, no temporary document";
}

TEST_F(FilterTest, OutputNamesTheDocument) {
    Put("a.pas");
    const std::string html = ConvertedText(kUnit, false);
    // Every spelling, from a file and from standard input; an older document there is replaced.
    Put("old.htm", "older");
    // The last row gives -o twice and no PATH: the later name wins and the source is standard
    // input. That last.htm was not made shows in the list of names below.
    const struct {
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {{"--html", "-o", "old.htm", "a.pas"}, "old.htm"},
        {{"--html", "-oattached.htm", "a.pas"}, "attached.htm"},
        {{"--html", "--output", "long.htm", "a.pas"}, "long.htm"},
        {{"--html", "--output=equals.htm", "-"}, "equals.htm"},
        {{"--html", "-o", "last.htm", "-o", "stdin.htm"}, "stdin.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // Standard input carries the same unit as a.pas, so one expected document serves for both
        // kinds of source. Rows that name a.pas leave the stream unused.
        const CliResult r = Run(c.args, {.input = Stdin::Bytes(std::string(kUnit))});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Read(c.output), html);
    }
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"a.pas", "attached.htm", "equals.htm", "long.htm", "old.htm", "stdin.htm"}))
        << "nothing beside the source, no temporary file left";

    // "-o -" and --stdout: standard output.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--html", "-o", "-", "a.pas"},
                                                 std::vector<std::string>{"--html", "--stdout", "a.pas"}}) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, html);
    }
}

// The document takes over the name doc.htm and is not written through it. Opening the link for
// writing would follow it and overwrite target.txt.
TEST_F(FilterTest, OutputThroughALinkReplacesTheLink) {
    Put("a.pas");
    Put("target.txt", "precious");
    fs::create_symlink("target.txt", dir_.Path() / "doc.htm");
    const CliResult r = Run({"--html", "-o", "doc.htm", "a.pas"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::is_symlink(dir_.Path() / "doc.htm"));
    EXPECT_EQ(Read("doc.htm"), ConvertedText(kUnit, false));
    EXPECT_EQ(Read("target.txt"), "precious");
}

TEST_F(FilterTest, OutputIntoADirectoryThatCannotBeWritten) {
    // Root is not held back by permission bits, so the run has to be made as another user.
    if (!CanTestPermissions()) GTEST_SKIP() << "needs setpriv to drop root";
    Put("a.pas");
    Put("locked/doc.htm", "older");
    // The tree changes owner before the bits are set, because only owner bits are granted below
    // and the run must be the owner for them to apply.
    GiveToNobody(dir_.Path());
    // Replaces all bits with 0500: the directory can be listed and entered, but no entry can be
    // made, renamed or removed in it. The older document must therefore survive.
    fs::permissions(dir_.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const CliResult r = Run({"--html", "-o", "locked/doc.htm", "a.pas"}, {.asNobody = true});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "vornikel-cli: \"a.pas\" kan niet worden omgezet naar \"locked/doc.htm\": Toegang geweigerd\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("locked/doc.htm"), "older");
    EXPECT_EQ(fs::directory_iterator(dir_.Path() / "locked")->path().filename(), "doc.htm");
}

// Each row must be refused before any document is made, which the source's contents and the list
// of names confirm at the end.
TEST_F(FilterTest, OutputUsageErrors) {
    Put("a.pas");
    Put("b.pas");
    fs::create_directory(dir_.Path() / "d");
    const struct {
        const char* name;
        std::vector<std::string> args;
        // Messages repeat the option as it was typed, -o or --output. The last row spells the
        // source as "./a.pas", so comparing the two paths as text would miss that they are one
        // file.
        const char* message;
    } cases[] = {
        {"two sources", {"--html", "-o", "x.htm", "a.pas", "b.pas"}, "-o werkt met precies één bestand"},
        {"a source and stdin", {"--html", "--output=x.htm", "a.pas", "-"}, "--output werkt met precies één bestand"},
        {"a directory", {"--html", "-o", "x.htm", "d"}, "-o werkt met één bestand, niet met een map"},
        {"no name", {"--html", "a.pas", "-o"}, "optie -o verwacht een bestandsnaam"},
        {"empty name", {"--html", "--output=", "a.pas"}, "optie --output verwacht een bestandsnaam"},
        {"the source itself",
         {"--html", "-o", "./a.pas", "a.pas"},
         "het document zou de bron \"a.pas\" zelf vervangen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectUsageError(Run(c.args), c.message);
    }
    EXPECT_EQ(Read("a.pas"), kUnit);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.pas", "b.pas", "d"}));
}

TEST_F(FilterTest, LineNumbersInBothFormats) {
    Put("a.pas");
    for (const bool rtf : {false, true}) {
        const CliResult r = Run({rtf ? "--rtf" : "--html", "--line-numbers", "a.pas"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Takes the numbers out of the document so that both halves can be checked: six numbers
        // for the unit, and a remainder equal to the document made without the option. Numbering
        // may thus add to the document but change nothing else in it.
        const NumberedDocument split = SplitLineNumbers(Read(rtf ? "a.pas.rtf" : "a.pas.htm"), rtf);
        EXPECT_EQ(split.numbers, ExpectedLineNumbers(6));
        EXPECT_EQ(split.withoutNumbers, ConvertedText(kUnit, rtf));
    }
}

}  // namespace
}  // namespace vornikel::test
