// vornikel-cli --font, --size and --style: how they are parsed, that a bad look is a usage error before
// anything is written, that the documents are the engine's for the same look in every way a source can
// come in and a document go out, and that colours giving way on white paper are said once.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_process.h"
#include "options.h"
#include "test_support.h"

namespace vornikel::test {
namespace {

// The tests that run the program on files use this fixture; the parsing table needs none and is a
// plain TEST. The two suites need different names, because GoogleTest fails a suite that mixes
// TEST and TEST_F.
class LookOptionTest : public CliTest {};

// Parses in the test's own process, without starting the program. The program name goes in front
// as argv[0] before the pointers are taken: they point into the strings of `args`, and an insert
// after that could move those strings and leave the pointers dangling.
cli::Options Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vornikel-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return cli::ParseArguments(static_cast<int>(argv.size()), argv.data(), false);
}

// Sizes are kept in half points, so 10.5 becomes 21 and the limits 6 and 72 become 12 and 144,
// while 10.25 would need 20.5 and is refused. 4294967306 is 2^32 + 10: cut down to 32 bits it
// would pass as size 10, so that row catches an overflow.
TEST(LookOptions, ParsedIntoTheLookOrAUsageError) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::optional<Look> look;  // none: a usage error holding `error`
        const char* error = "";
    } cases[] = {
        {"none", {}, Look{}},
        {"font", {"--font", "DejaVu Sans Mono"}, Look{.font = "DejaVu Sans Mono"}},
        {"font attached", {"--font=Liberation Mono"}, Look{.font = "Liberation Mono"}},
        {"whole size", {"--size", "10"}, Look{.halfPoints = 20}},
        {"half size", {"--size=10.5"}, Look{.halfPoints = 21}},
        {"half size with a comma", {"--size", "10,5"}, Look{.halfPoints = 21}},
        {"size .0", {"--size", "12.0"}, Look{.halfPoints = 24}},
        {"least size", {"--size", "6"}, Look{.halfPoints = 12}},
        {"most size", {"--size", "72"}, Look{.halfPoints = 144}},
        {"style name", {"--style", "donker"}, Look{.style = "donker"}},
        // Names are checked when the run starts, files read then.
        {"unknown style name", {"--style", "paars"}, Look{.style = "paars"}},
        {"style file by slash", {"--style=./k"}, Look{.style = "./k"}},
        {"all three, last counts",
         {"--size", "8", "--font", "A", "--style", "zwartwit", "--size", "9"},
         Look{.font = "A", .halfPoints = 18, .style = "zwartwit"}},
        {"size too small", {"--size", "5.5"}, std::nullopt, "ongeldige lettergrootte \"5.5\""},
        {"size too large", {"--size", "72.5"}, std::nullopt, "ongeldige lettergrootte \"72.5\""},
        {"size quarter", {"--size", "10.25"}, std::nullopt, "ongeldige lettergrootte \"10.25\""},
        {"size negative", {"--size", "-10"}, std::nullopt, "ongeldige lettergrootte \"-10\""},
        {"size with a unit", {"--size", "10pt"}, std::nullopt, "ongeldige lettergrootte \"10pt\""},
        {"size empty", {"--size="}, std::nullopt, "ongeldige lettergrootte \"\""},
        {"size huge", {"--size", "4294967306"}, std::nullopt, "ongeldige lettergrootte"},
        {"size missing", {"a.pas", "--size"}, std::nullopt, "--size verwacht een lettergrootte"},
        {"font missing", {"a.pas", "--font"}, std::nullopt, "--font verwacht"},
        {"font empty", {"--font="}, std::nullopt, "--font verwacht"},
        {"style missing", {"a.pas", "--style"}, std::nullopt, "--style verwacht"},
        {"style empty", {"--style", ""}, std::nullopt, "--style verwacht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--html");
        // Only rows that should parse get a source at the end. In the "missing" rows the option
        // has to stay the last argument: with a.pas behind it, `--size` would take that as its
        // value instead of finding none.
        if (c.look) args.push_back("a.pas");
        const cli::Options o = Parse(args);
        if (c.look) {
            ASSERT_EQ(o.action, cli::Options::Action::Convert) << o.error;
            // The whole look is compared, so a row that sets only the font also checks that size
            // and style keep their defaults.
            EXPECT_EQ(o.documents.look, *c.look);
        } else {
            ASSERT_EQ(o.action, cli::Options::Action::UsageError);
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        }
    }
}

// Each bad look runs twice per format, once with a file and once with standard input as the
// source. The source itself is good, so the look is what has to stop the run.
TEST_F(LookOptionTest, BadLooksAreUsageErrorsAndNothingIsWritten) {
    Put("a.pas");
    // Well-formed JSON, but an array where a theme is an object, so a check of the syntax alone
    // would let it through.
    Put("list.theme", "[1]");
    std::filesystem::create_directory(dir_.Path() / "dir.theme");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"unknown name", {"--style", "paars"}, "onbekende stijl \"paars\" (kies klassiek, zwartwit of donker"},
        {"missing file", {"--style", "weg.theme"}, "themabestand \"weg.theme\" kan niet worden gelezen: "},
        {"a directory", {"--style", "dir.theme"}, "themabestand \"dir.theme\" kan niet worden gelezen: "},
        {"not a theme", {"--style", "./list.theme"}, "\"./list.theme\" is geen kleurthema"},
        {"font with a brace", {"--font", "A}B"}, "ongeldige lettertypenaam \"A}B\""},
        {"font with a quote", {"--font", "A\"B"}, "ongeldige lettertypenaam \"A\\\"B\""},
        {"font with a line break", {"--font", "A\nB"}, "ongeldige lettertypenaam \"A\\nB\""},
        {"bad size", {"--size", "100"}, "ongeldige lettergrootte \"100\""},
    };
    for (const char* format : {"--html", "--rtf"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(format) + " " + c.name);
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), format);
            args.push_back("a.pas");
            ExpectUsageError(Run(args), c.message);
            // Nor to standard output.
            args.back() = "-";
            ExpectUsageError(Run(args, {.input = Stdin::Bytes(std::string(kUnit))}), c.message);
        }
    }
    // Looked at once after all runs: a document left by a single row, in either format, would
    // still be here.
    EXPECT_FALSE(Exists("a.pas.htm"));
    EXPECT_FALSE(Exists("a.pas.rtf"));
}

// With every other option, the documents are the engine's for the same look.
TEST_F(LookOptionTest, WithTheOtherOptions) {
    Put("d/b.pas");
    Put("d/e/c.pas");
    Put("k.theme", R"({"text-styles": {"Keyword": {"text-color": "#aa0000", "bold": true}},
                      "editor-colors": {"LineNumbers": "#0000aa"}})");
    // The same look as `lookArgs`, and the two must be changed together: `--size 10.5` is 21 half
    // points. The engine runs in the test's process, so it gets the theme's full path, where the
    // command line names it relative to the test folder.
    const Look look{.font = "Liberation Mono", .halfPoints = 21, .style = (dir_.Path() / "k.theme").string()};
    const std::vector<std::string> lookArgs = {"--font", "Liberation Mono", "--size", "10.5", "--style", "k.theme"};
    for (const bool rtf : {false, true}) {
        for (const bool pascal : {false, true}) {
            SCOPED_TRACE(std::string(rtf ? "rtf" : "html") + (pascal ? " pascal" : ""));
            DocumentOptions o{.format = FormatOf(rtf), .lineNumbers = true, .look = look};
            if (pascal) o.highlighting = Highlighting::kPascal;
            const std::string expected = ConvertedText(kUnit, o);
            // Guards the comparisons below: a run that ignored all the options would give the
            // plain document, which must not equal the expected one.
            EXPECT_NE(expected, ConvertedText(kUnit, DocumentOptions{.format = FormatOf(rtf)}));
            std::vector<std::string> args = lookArgs;
            args.insert(args.begin(), {rtf ? "--rtf" : "--html", "-n"});
            if (pascal) args.push_back("--pascal");

            std::vector<std::string> tree = args;
            // `-r` is needed to reach d/e/c.pas, one folder deeper than d/b.pas.
            tree.insert(tree.end(), {"-r", "-j2", "d"});
            const CliResult r = Run(tree);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(Read(rtf ? "d/b.pas.rtf" : "d/b.pas.htm"), expected);
            EXPECT_EQ(Read(rtf ? "d/e/c.pas.rtf" : "d/e/c.pas.htm"), expected);

            std::vector<std::string> piped = args;
            piped.push_back("-");
            EXPECT_EQ(Run(piped, {.input = Stdin::Bytes(std::string(kUnit))}).out, expected);

            std::vector<std::string> named = args;
            // Each round writes out.doc anew, so after the loops it holds the last one, RTF with
            // Pascal highlighting. That is why RTF's colour table is searched in it: #0000aa has
            // blue 0xaa, which is 170.
            named.insert(named.end(), {"-o", "out.doc", "d/b.pas"});
            EXPECT_EQ(Run(named).exitCode, 0);
            EXPECT_EQ(Read("out.doc"), expected);
        }
    }
    // The theme's colours are in the documents: line numbers in its line-number colour.
    EXPECT_NE(Read("out.doc").find("\\red0\\green0\\blue170;"), std::string::npos);
    // Left by the second round, the last to write HTML; the RTF rounds after it write to other
    // names.
    EXPECT_NE(Read("d/b.pas.htm").find("span.lineno{\r\n  color: #0000aa;"), std::string::npos);
}

// Light colours give way in RTF, said once per run however many documents and workers; HTML keeps them.
TEST_F(LookOptionTest, ColoursGivingWayOnWhitePaperAreSaidOnce) {
    Put("d/a.pas");
    Put("d/b.pas");
    Put("d/c.pas");
    const CliResult rtf = Run({"--rtf", "--style", "donker", "-j2", "d"});
    EXPECT_EQ(rtf.exitCode, 0) << rtf.err;
    // Compared with all of standard error, so a second notice from another document or worker
    // fails the test.
    EXPECT_EQ(rtf.err,
              "vornikel-cli: stijl \"donker\": op wit papier onleesbare kleuren vervangen door de klassieke: "
              "Normal #d4d4d4, Keyword #569cd6, Preprocessor #c586c0, String #ce9178, DecVal #b5cea8, "
              "Others #dcdcaa\n");
    EXPECT_EQ(Read("d/a.pas.rtf"),
              ConvertedText(kUnit, DocumentOptions{.format = OutputFormat::kRtf, .look = {.style = "donker"}}));
    // The same light colours need no notice here, since the HTML document brings its own dark
    // background, #1e1e1e.
    const CliResult html = Run({"--html", "--style", "donker", "d"});
    EXPECT_EQ(html.exitCode, 0);
    EXPECT_EQ(html.err, "");
    EXPECT_NE(Read("d/a.pas.htm").find("background-color: #1e1e1e;"), std::string::npos);
    // RTF alone does not cause the notice: a style without light colours to replace stays silent.
    EXPECT_EQ(Run({"--rtf", "--style", "zwartwit", "d"}).err, "");
}

TEST_F(LookOptionTest, HelpNamesTheOptions) {
    const CliResult r = Run({"--help"});
    // Looks only for these pieces, so the help's other wording and its order can change freely.
    for (const char* option :
         {"--font NAAM", "--size PUNTEN", "--style STIJL|BESTAND", "klassiek", "zwartwit", "donker"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace vornikel::test
