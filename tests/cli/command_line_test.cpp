// The command-line core shared by vornikel-cli and `vornikel --pdf`: one option parser for both programs,
// and the whole run with a converter of the caller's, run in this process as the window program runs it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "command_line.h"
#include "io_error.h"
#include "options.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::cli {
namespace {

namespace fs = std::filesystem;
using test::kBinary;
using test::kUnit;

// argv for `args`, which must outlive it.
std::vector<const char*> Argv(const char* program, const std::vector<std::string>& args) {
    // The program name takes slot 0, so argv.size() serves as argc. The pointers are borrowed from
    // the strings in `args`, and no null pointer follows the last one, so a reader has to stop at
    // the count.
    std::vector<const char*> argv{program};
    for (const auto& a : args) argv.push_back(a.c_str());
    return argv;
}

// Feeds one parser the arguments of both programs. The table covers the choice of format, where
// they differ, and the options they share; the long command line after it checks that each value
// ends up in its own field.
TEST(SharedOptions, EachProgramTakesItsOwnFormatAndTheSameRest) {
    using Action = Options::Action;
    const struct {
        const char* name;
        Program program;
        std::vector<std::string> args;
        Action action;
        // Usage errors are matched by a part of their text, conversions by the exact suffix. Help
        // and Version rows leave this empty, as the loop does not look at it for them.
        const char* errorOrSuffix;  // the usage error's words, or the documents' suffix
    } cases[] = {
        {"cli rtf", Program::kCli, {"--rtf", "a.pas"}, Action::Convert, ".rtf"},
        {"cli html", Program::kCli, {"--html", "a.pas"}, Action::Convert, ".htm"},
        {"cli pdf", Program::kCli, {"--pdf", "a.pas"}, Action::UsageError, "PDF maakt vornikel --pdf"},
        {"cli pdf beside a format", Program::kCli, {"--rtf", "--pdf", "a.pas"}, Action::UsageError, "vornikel --pdf"},
        {"cli no format", Program::kCli, {"a.pas"}, Action::UsageError, "kies het formaat"},
        {"pdf", Program::kPdf, {"--pdf", "a.pas"}, Action::Convert, ".pdf"},
        {"pdf after the path", Program::kPdf, {"a.pas", "--pdf"}, Action::Convert, ".pdf"},
        {"pdf html", Program::kPdf, {"--pdf", "--html", "a.pas"}, Action::UsageError, "--html hoort bij vornikel-cli"},
        {"pdf rtf", Program::kPdf, {"--pdf", "--rtf", "a.pas"}, Action::UsageError, "--rtf hoort bij vornikel-cli"},
        {"pdf with a value", Program::kPdf, {"--pdf=a4", "a.pas"}, Action::UsageError, "neemt geen waarde"},
        {"pdf no path", Program::kPdf, {"--pdf"}, Action::UsageError, "minstens één bestand"},
        {"pdf unknown option", Program::kPdf, {"--pdf", "--kleur", "a.pas"}, Action::UsageError, "onbekende optie"},
        {"pdf two outputs", Program::kPdf, {"--pdf", "-d", "o", "-o", "x", "a.pas"}, Action::UsageError, "-d en -o"},
        {"pdf bad jobs", Program::kPdf, {"--pdf", "-j0", "a.pas"}, Action::UsageError, "ongeldig aantal taken"},
        {"pdf bad size", Program::kPdf, {"--pdf", "--size=3", "a.pas"}, Action::UsageError, "3"},
        {"pdf help", Program::kPdf, {"--pdf", "--help"}, Action::Help, ""},
        {"pdf version", Program::kPdf, {"--pdf", "-V"}, Action::Version, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<const char*> argv = Argv("x", c.args);
        // A fresh argv is built for each row, and its pointers stay valid because the row's `args`
        // lives as long as the table.
        const Options o = ParseArguments(static_cast<int>(argv.size()), argv.data(), false, c.program);
        EXPECT_EQ(o.action, c.action) << o.error;
        if (c.action == Action::UsageError) {
            EXPECT_NE(o.error.find(c.errorOrSuffix), std::string::npos) << o.error;
        } else if (c.action == Action::Convert) {
            EXPECT_EQ(o.suffix, c.errorOrSuffix);
        }
    }

    // Every other option of vornikel-cli holds for PDF, whose engine makes the RTF document it is drawn from.
    const std::vector<std::string> args = {
        "--pdf",          "-r", "--mask=*.pp", "-j2", "-n", "--pascal=fpc", "--font=Liberation Mono", "--size=10.5",
        "--style=donker", "-d", "out",         "src"};
    // The vector is a named variable because argv points into its strings; a temporary would leave
    // the pointers dangling before the parser reads them.
    const std::vector<const char*> argv = Argv("vornikel", args);
    const Options o = ParseArguments(static_cast<int>(argv.size()), argv.data(), false, Program::kPdf);
    ASSERT_EQ(o.action, Action::Convert) << o.error;
    EXPECT_EQ(o.documents.format, OutputFormat::kRtf);
    EXPECT_TRUE(o.recursive && o.documents.lineNumbers);
    // The one option --pascal=fpc sets two fields: it turns Pascal highlighting on and it picks
    // the dialect.
    EXPECT_EQ(o.documents.highlighting, Highlighting::kPascal);
    EXPECT_EQ(o.documents.dialect, PascalDialect::kFpc);
    EXPECT_EQ(o.documents.look.font, "Liberation Mono");
    // The size is kept in half points, so that halves stay whole numbers: --size=10.5 gives 10.5 *
    // 2 = 21.
    EXPECT_EQ(o.documents.look.halfPoints, 21);
    EXPECT_EQ(o.documents.look.style, "donker");
    EXPECT_EQ(o.mask, "*.pp");
    EXPECT_EQ(o.jobs, 2u);
    EXPECT_EQ(o.outputDir, "out");
    // The word after -d belongs to that option, so "out" must not turn up here as a second path.
    EXPECT_EQ(o.paths, std::vector<std::string>{"src"});
}

// A stand-in for the window's PDF converter: the engine's document, upper-cased, written as a PDF is.
std::string Upper(std::string s) {
    // The cast to unsigned char comes first because toupper is undefined for negative values other
    // than EOF, which bytes from 0x80 up would be where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Follows the contract the run expects of a converter: false means the source is not text, true
// means the document has been written, and a failure is thrown. Upper-casing makes the result
// differ from the engine's own RTF, so a test can tell that the document went through this
// function.
bool UpperCaseConverter(TParserEngine& engine, const TParserEngine::Source& source,
                        const TParserEngine::Destination& destination) {
    const std::optional<std::string> text = ReadSourceIfText(source);
    // Returning before anything is written leaves no document for this source. The run then
    // reports "is geen ASCII bestand" and ends with status 1, while the other sources are still
    // converted.
    if (!text) return false;
    WriteDocumentBytes(destination, Upper(engine.ConvertText(*text)));
    return true;
}

// RunCommandLine in this process, in the fixture's directory, with standard input, output and error on
// files of their own; standard input is /dev/null (nothing waiting) unless `input` is given.
struct Ran {
    // Stays -1 until RunCommandLine has returned; the statuses the tests expect are 0, 1 and 2.
    int status = -1;
    std::string out, err;
};

class CommandLineTest : public test::CliTest {
protected:
    // Points descriptors 0 to 2 at files, moves to the fixture's directory, makes the run, puts
    // both back and then reads what was captured. Descriptors and working directory belong to the
    // whole process, so nothing else may depend on them during the call.
    Ran RunHere(const std::vector<std::string>& args, const Converter& convert = UpperCaseConverter,
                const std::optional<std::string>& input = std::nullopt) {
        // The captures live in io_ and not in dir_, because tests compare the full list of names
        // in dir_ and would otherwise find these files there.
        const fs::path in = io_.Path() / "in", out = io_.Path() / "out", err = io_.Path() / "err";
        test::WriteFile(in, input.value_or(""));
        // An empty string as `input` differs from none: it opens an empty regular file, where none
        // opens /dev/null. The order of the array matters, as index 0, 1 and 2 is also the
        // descriptor each file replaces.
        const int files[3] = {::open(input ? in.c_str() : "/dev/null", O_RDONLY | O_CLOEXEC),
                              ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
                              ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
        int saved[3];
        // Text that the test program still has buffered must go out first, or a later flush would
        // put it in the captured output.
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd = 0; fd < 3; ++fd) {
            // The original is duplicated before dup2 closes it, or there would be nothing to
            // restore. The copy that dup2 makes does not inherit O_CLOEXEC, and the spare
            // descriptor is closed at once.
            saved[fd] = ::dup(fd);
            ::dup2(files[fd], fd);
            ::close(files[fd]);
        }
        const fs::path cwd = fs::current_path();
        // Relative names in `args`, such as "src/b.pas", are resolved from here.
        fs::current_path(dir_.Path());
        const std::vector<const char*> argv = Argv("vornikel", args);
        Ran r;
        r.status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), Program::kPdf, convert);
        fs::current_path(cwd);
        // Each saved descriptor is closed after it is put back, so the many runs of one table do
        // not use up descriptors.
        for (int fd = 0; fd < 3; ++fd) {
            ::dup2(saved[fd], fd);
            ::close(saved[fd]);
        }
        r.out = test::ReadFile(out);
        r.err = test::ReadFile(err);
        return r;
    }

    // The RTF document for kUnit. Upper(rtf_) is therefore what UpperCaseConverter must write for
    // a source holding that unit.
    const std::string rtf_ = test::ConvertedText(kUnit, true);
    test::TempDir io_;
};

// Each row starts from the same four sources and is checked on status, messages, standard output
// and the names left behind. Status 1 stands for a source that is not text, 2 for a usage error or
// a file that cannot be read.
TEST_F(CommandLineTest, PdfDocumentsGoWhereVornikelCliPutsItsOwn) {
    const std::string page = Upper(rtf_);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> input;
        int status;
        std::string err;
        // Paths relative to the fixture's directory. With -d, a tree is mirrored from below the
        // named directory: src/sub/c.pas becomes out/sub/c.pas.pdf, without "src".
        std::vector<std::string> documents;  // each holds the page
        std::string out = {};
    } cases[] = {
        {"beside, one not text",
         {"--pdf", "-j", "2", "a.pas", "bin.pas", "src/b.pas"},
         {},
         1,
         "vornikel: \"bin.pas\" is geen ASCII bestand.\n",
         {"a.pas.pdf", "src/b.pas.pdf"}},
        {"below -d, a tree mirrored",
         {"--pdf", "-r", "-d", "out", "a.pas", "src"},
         {},
         0,
         "",
         {"out/a.pas.pdf", "out/sub/c.pas.pdf"}},
        {"-o", {"--pdf", "-o", "doc.pdf", "a.pas"}, {}, 0, "", {"doc.pdf"}},
        {"-o -", {"--pdf", "-o", "-", "a.pas"}, {}, 0, "", {}, page},
        {"standard input", {"--pdf", "-"}, std::string(kUnit), 0, "", {}, page},
        {"standard input implied", {"--pdf"}, std::string(kUnit), 0, "", {}, page},
        {"standard input not text", {"--pdf"}, std::string(kBinary), 1, "vornikel: \"-\" is geen ASCII bestand.\n", {}},
        {"usage error",
         {"--pdf", "--html", "a.pas"},
         {},
         2,
         "vornikel: optie --html hoort bij vornikel-cli: vornikel --pdf maakt PDF\n"
         "Gebruik: vornikel --pdf [opties] PAD...\nMeer uitleg: vornikel --pdf --help\n",
         {}},
        {"missing file",
         {"--pdf", "weg.pas"},
         {},
         2,
         "vornikel: \"weg.pas\" kan niet worden gelezen: Bestand of map bestaat niet\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put("a.pas");
        Put("bin.pas", kBinary);
        Put("src/b.pas");
        Put("src/sub/c.pas");
        const std::vector<std::string> before = Names();
        // A set keeps the names sorted and without duplicates, so it can be compared with Names()
        // directly.
        std::set<std::string> expected(before.begin(), before.end());
        const Ran r = RunHere(c.args, UpperCaseConverter, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // Compared as a boolean, with 200 characters shown, so that a mismatch does not print two
        // whole documents.
        EXPECT_TRUE(r.out == c.out) << r.out.substr(0, 200);
        for (const auto& d : c.documents) {
            EXPECT_TRUE(Exists(d) && Read(d) == page) << d;
            // Only the top-level name counts: "out/sub/c.pas.pdf" adds "out", and "src/b.pas.pdf"
            // adds "src", which is already there. Without a slash, find gives npos and substr
            // keeps the whole name.
            expected.insert(d.substr(0, d.find('/')));
        }
        EXPECT_EQ(Names(), std::vector<std::string>(expected.begin(), expected.end()))
            << "no other document, no temporary file";
        EXPECT_FALSE(Exists("bin.pas.pdf"));
        // Emptied so that one row's documents cannot satisfy the next. RunHere has already left
        // this directory, so it can be removed and made again.
        fs::remove_all(dir_.Path());
        fs::create_directory(dir_.Path());
    }
}

TEST_F(CommandLineTest, HelpVersionAndAConverterThatFails) {
    const Ran help = RunHere({"--pdf", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Gebruik: vornikel --pdf [opties] PAD...\n")) << help.out;
    EXPECT_NE(help.out.find("MAP/NAAM.pdf"), std::string::npos);
    EXPECT_EQ(help.out.find("--html"), std::string::npos) << "no option of vornikel-cli's own";
    const Ran version = RunHere({"--pdf", "--version"});
    // Only the start is fixed, so a later 1.x release does not break the test.
    EXPECT_TRUE(version.status == 0 && version.out.starts_with("vornikel 1.")) << version.out;

    // The converter's failure is the run's: named in Dutch, status 2, and the files after it still done.
    Put("a.pas");
    Put("b.pas");
    // Fails for the first source before it writes anything and hands the second to the normal
    // converter. EACCES supplies the "Toegang geweigerd" in the message below.
    const Converter refuses = [](TParserEngine& engine, const TParserEngine::Source& source,
                                 const TParserEngine::Destination& destination) {
        if (source.name == "a.pas") throw IoError(destination.name, EACCES);
        return UpperCaseConverter(engine, source, destination);
    };
    const Ran r = RunHere({"--pdf", "a.pas", "b.pas"}, refuses);
    // The status stays 2 although b.pas succeeds after the failure: a later success does not hide
    // an earlier error.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vornikel: \"a.pas\" kan niet worden omgezet naar \"a.pas.pdf\": Toegang geweigerd\n");
    EXPECT_FALSE(Exists("a.pas.pdf"));
    EXPECT_EQ(Read("b.pas.pdf"), Upper(rtf_));
}

}  // namespace
}  // namespace vornikel::cli
