// vornikel-cli --fragment, --inline-css and --css: how they are parsed and refused, that the blocks
// written are the engine's for the same options, and that --css prints the engine's style rules alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_process.h"
#include "options.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::test {
namespace {

// The options are tested by two routes. The plain tests call ParseArguments directly and look at
// the Options it returns, so they need no files and no run of the program. The fixture tests start
// the program through Run and compare its output with what ConvertedText or StyleRulesOf gives for
// a DocumentOptions filled in by hand. Command line and DocumentOptions therefore have to change
// together: an option that alters the output, added to one side alone, makes the comparison fail.
class WebOptionTest : public CliTest {};

cli::Options Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vornikel-cli");
    std::vector<const char*> argv;
    // The pointers are taken after the insert above, which moves the strings and would leave
    // earlier pointers dangling. No null pointer closes the array, so the count passed along is
    // the only mark of its end.
    for (const std::string& a : args) argv.push_back(a.c_str());
    // As if standard input were a pipe: --css must not read it.
    return cli::ParseArguments(static_cast<int>(argv.size()), argv.data(), true);
}

TEST(WebOptions, ParsedOrRefused) {
    using Action = cli::Options::Action;
    const struct {
        const char* name;
        std::vector<std::string> args;
        Action action;
        // A piece to be found in the message, not the whole of it. Rows that parse leave it empty,
        // and rows that are refused leave the two flags below unchecked.
        const char* error = "";
        bool fragment = false, inlineCss = false;
    } cases[] = {
        {"fragment", {"--html", "--fragment", "a.pas"}, Action::Convert, "", true, false},
        {"inline", {"--inline-css", "--html", "a.pas"}, Action::Convert, "", false, true},
        {"both", {"--html", "--inline-css", "--fragment", "-"}, Action::Convert, "", true, true},
        {"css alone", {"--css"}, Action::Css},
        {"css with html and a look", {"--css", "--html", "--style", "donker", "-n", "--pascal=tp"}, Action::Css},
        {"css with inline", {"--css", "--inline-css"}, Action::Css, "", false, true},
        {"fragment with rtf",
         {"--rtf", "--fragment", "a.pas"},
         Action::UsageError,
         "--fragment werkt alleen met --html"},
        {"inline with rtf",
         {"--inline-css", "--rtf", "a.pas"},
         Action::UsageError,
         "--inline-css werkt alleen met --html"},
        {"css with rtf", {"--css", "--rtf"}, Action::UsageError, "--css geeft de stijlregels van HTML"},
        {"css with a path", {"--css", "a.pas"}, Action::UsageError, "--css neemt geen PAD"},
        {"css with -o", {"--css", "-o", "s.css"}, Action::UsageError, "werkt niet met -o"},
        {"css with --stdout", {"--css", "--stdout"}, Action::UsageError, "werkt niet met --stdout"},
        {"css with -d", {"--css", "-d", "out"}, Action::UsageError, "--css werkt niet met -d"},
        {"fragment with a value", {"--html", "--fragment=yes", "a.pas"}, Action::UsageError, "neemt geen waarde"},
        {"fragment without a format", {"--fragment", "a.pas"}, Action::UsageError, "kies het formaat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cli::Options o = Parse(c.args);
        // An assertion rather than an expectation: with the wrong action the checks below would
        // mean nothing, so the test ends here and prints the parser's message.
        ASSERT_EQ(o.action, c.action) << o.error;
        if (c.action == Action::UsageError) {
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
            continue;
        }
        // This holds for the --css rows too: "css alone" names no format and must still come out
        // as HTML.
        EXPECT_EQ(o.documents.format, OutputFormat::kHtml);
        EXPECT_EQ(o.documents.fragment, c.fragment);
        EXPECT_EQ(o.documents.inlineCss, c.inlineCss);
        if (c.action == Action::Css) {
            EXPECT_TRUE(o.paths.empty());
        }
    }
}

// vornikel --pdf draws from RTF: the HTML options are refused there.
TEST(WebOptions, RefusedForPdf) {
    for (const char* option : {"--fragment", "--inline-css", "--css"}) {
        SCOPED_TRACE(option);
        // Four entries, matching the count passed below. The file name is there so that the option
        // is the only thing to refuse.
        const char* argv[] = {"vornikel", "--pdf", option, "a.pas"};
        const cli::Options o = cli::ParseArguments(4, argv, false, cli::Program::kPdf);
        ASSERT_EQ(o.action, cli::Options::Action::UsageError);
        // Compared whole, since the message opens with the option itself: for --css it begins
        // "--css hoort bij".
        EXPECT_EQ(o.error, std::string(option) + " hoort bij vornikel-cli --html, niet bij vornikel --pdf");
    }
}

// The blocks are the engine's for the same options, from a file, -o and standard input alike.
TEST_F(WebOptionTest, FragmentsAreTheEnginesBlocks) {
    Put("a.pas");
    for (const bool inlineCss : {false, true}) {
        SCOPED_TRACE(inlineCss ? "inline" : "classes");
        // The same choices as the arguments below: lineNumbers is -n, highlighting is --pascal,
        // style is --style donker, and inlineCss follows the loop.
        const DocumentOptions o{.lineNumbers = true,
                                .highlighting = Highlighting::kPascal,
                                .look = {.style = "donker"},
                                .fragment = true,
                                .inlineCss = inlineCss};
        const std::string expected = ConvertedText(kUnit, o);
        // Checks the engine's own answer first. If the engine ignored fragment, program and
        // expectation could agree on a full document and the comparisons below would still pass.
        EXPECT_TRUE(expected.starts_with("<pre")) << expected;
        std::vector<std::string> args = {"--html", "--fragment", "-n", "--pascal", "--style", "donker"};
        if (inlineCss) args.push_back("--inline-css");

        std::vector<std::string> file = args;
        file.push_back("a.pas");
        CliResult r = Run(file);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Read("a.pas.htm"), expected);

        // With "-" as the source the block is expected on standard output, not in a file beside
        // the source.
        std::vector<std::string> piped = args;
        piped.push_back("-");
        r = Run(piped, {.input = Stdin::Bytes(std::string(kUnit))});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
}

TEST_F(WebOptionTest, CssPrintsTheStyleRulesAlone) {
    // The size is held in half points, so --size 10.5 on the command line is 21 here.
    const DocumentOptions o{.lineNumbers = true,
                            .highlighting = Highlighting::kPascal,
                            .look = {.font = "DejaVu Sans Mono", .halfPoints = 21, .style = "donker"}};
    const std::string rules = StyleRulesOf(o);
    // Shows that the line number option reached the rules; without it, two empty texts would also
    // compare equal.
    ASSERT_NE(rules.find("span.lineno"), std::string::npos);
    // Standard input waiting is not read, and no file is written.
    const CliResult r =
        Run({"--css", "-n", "--pascal", "--font", "DejaVu Sans Mono", "--size", "10.5", "--style", "donker"},
            {.input = Stdin::Bytes(std::string(kUnit))});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, rules);
    // Nothing is Put in this test, so any name found here would be a file the program wrote.
    EXPECT_TRUE(Names().empty());

    const CliResult classic = Run({"--css"});
    EXPECT_EQ(classic.exitCode, 0) << classic.err;
    EXPECT_EQ(classic.out, StyleRulesOf({}));

    // The last two refusals are also rows in ParsedOrRefused; here they are seen as the user meets
    // them, through the whole program.
    ExpectUsageError(Run({"--css", "--font", "A<B"}), "ongeldige lettertypenaam \"A<B\"");
    ExpectUsageError(Run({"--css", "--style", "weg.theme"}), "themabestand \"weg.theme\" kan niet worden gelezen: ");
    ExpectUsageError(Run({"--css", "a.pas"}), "--css neemt geen PAD");
    ExpectUsageError(Run({"--rtf", "--fragment", "a.pas"}), "--fragment werkt alleen met --html");
}

}  // namespace
}  // namespace vornikel::test
