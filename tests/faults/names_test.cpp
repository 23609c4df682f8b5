// Names that a shell or a careless program would mangle: spaces, quotes, a newline, bytes that are not
// UTF-8, glob characters, a leading dash (after "--"), a lone dash (given as "./-", since "-" is standard
// input), control characters. Each is converted under its own name, given on the command line or found
// in a directory; messages show the name on one line, escaped where a byte would break the line, the
// quoting or the terminal.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fault_support.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::faults {
namespace {

constexpr std::string_view kUnit = "program P;\r\nbegin WriteLn('hi') end.\r\n";

// Each name, and how messages show it.
const std::vector<std::pair<std::string, std::string>> kNamesShown = {
    {"with space.pas", "\"with space.pas\""},
    {"  leading and trailing  .pas", "\"  leading and trailing  .pas\""},
    {"it's.pas", "\"it's.pas\""},
    {"say \"hi\".pas", "\"say \\\"hi\\\".pas\""},
    {"new\nline.pas", "\"new\\nline.pas\""},
    {"tab\there\r.pas", "\"tab\\there\\r.pas\""},
    {"esc \x1b[31mred\x1b[0m\x7f.pas", "\"esc \\033[31mred\\033[0m\\177.pas\""},
    {"c1 \xc2\x9b[2J.pas", "\"c1 \\302\\233[2J.pas\""},          // U+009B, a terminal's command start
    {"caf\xc3\xa9\xc2\xa0.pas", "\"caf\xc3\xa9\xc2\xa0.pas\""},  // printable UTF-8 as it is
    {"latin1 \xe9\xff.pas", "\"latin1 \xe9\xff.pas\""},
    {"-dash.pas", "\"-dash.pas\""},
    {"--rtf.pas", "\"--rtf.pas\""},
    {"[a]*?.pas", "\"[a]*?.pas\""},
    {"back\\slash.pas", "\"back\\\\slash.pas\""},
    {"-", "\"./-\""},
};
const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const auto& [name, shown] : kNamesShown) names.push_back(name);
    return names;
}();

// How the name is given on the command line: "-" alone would be standard input.
std::string OnCommandLine(const std::string& name) { return name == "-" ? "./-" : name; }

TEST(OddNames, GivenAfterDoubleDash) {
    test::TempDir dir;
    std::vector<std::string> args = {"--html", "--"};
    for (const auto& n : kNames) {
        test::WriteFile(dir.File(n), kUnit);
        args.push_back(OnCommandLine(n));
    }
    const CliResult r = RunCli(dir.Path(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const auto& n : kNames) {
        SCOPED_TRACE(testing::PrintToString(n));
        EXPECT_EQ(test::ReadFile(dir.File(n + ".htm")), test::ConvertedText(kUnit, false));
    }
    EXPECT_EQ(Names(dir.Path()).size(), 2 * kNames.size()) << "nothing else was written";
}

TEST(OddNames, FoundInADirectory) {
    test::TempDir dir;
    fs::create_directory(dir.Path() / "d");
    for (const auto& n : kNames) test::WriteFile((dir.Path() / "d" / n).string(), kUnit);
    const CliResult r = RunCli(dir.Path(), {"--rtf", "--mask", "*", "d"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const auto& n : kNames) {
        SCOPED_TRACE(testing::PrintToString(n));
        EXPECT_TRUE(fs::is_regular_file(dir.Path() / "d" / (n + ".rtf")));
    }
    EXPECT_EQ(Names(dir.Path() / "d").size(), 2 * kNames.size());
}

TEST(OddNames, MessagesShowTheNameOnOneLine) {
    test::TempDir dir;
    std::vector<std::string> args = {"--html", "--"};
    std::string expected;
    for (const auto& [n, shown] : kNamesShown) {
        test::WriteFile(dir.File(n), "\x01 binary");
        args.push_back(OnCommandLine(n));
        expected += "vornikel-cli: " + shown + " is geen ASCII bestand.\n";
    }
    args.push_back("missing\n\xff.pas");
    expected += "vornikel-cli: \"missing\\n\xff.pas\" kan niet worden gelezen: Bestand of map bestaat niet\n";
    const CliResult r = RunCli(dir.Path(), args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(Names(dir.Path()).size(), kNames.size()) << "no document for any of them";
}

// A name that fits the system's limit while its document's name does not: a clear error and no
// temporary file left behind, since the temporary name is short whatever the target's.
TEST(OddNames, DocumentNameTooLong) {
    test::TempDir dir;
    const std::string name(253, 'n');
    test::WriteFile(dir.File(name), kUnit);
    const CliResult r = RunCli(dir.Path(), {"--html", name});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "vornikel-cli: \"" + name + "\" kan niet worden omgezet naar \"" + name +
                         ".htm\": Bestandsnaam is te lang\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{name});
}

}  // namespace
}  // namespace vornikel::faults
