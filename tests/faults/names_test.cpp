// Names that a shell or a careless program would mangle: spaces, quotes, a newline, bytes that are not
// UTF-8, glob characters, a leading dash (after "--"), a lone dash (given as "./-", since "-" is standard
// input). Each is converted under its own name, given on the command line or found in a directory;
// messages quote the name byte for byte.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fault_support.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::faults {
namespace {

constexpr std::string_view kUnit = "program P;\r\nbegin WriteLn('hi') end.\r\n";

const std::vector<std::string> kNames = {
    "with space.pas",
    "  leading and trailing  .pas",
    "it's.pas",
    "say \"hi\".pas",
    "new\nline.pas",
    "tab\there.pas",
    "latin1 \xe9\xff.pas",
    "-dash.pas",
    "--rtf.pas",
    "[a]*?.pas",
    "back\\slash.pas",
    "-",
};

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

TEST(OddNames, MessagesQuoteTheNameExactly) {
    test::TempDir dir;
    std::vector<std::string> args = {"--html", "--"};
    std::string expected;
    for (const auto& n : kNames) {
        test::WriteFile(dir.File(n), "\x01 binary");
        args.push_back(OnCommandLine(n));
        expected += NotText(OnCommandLine(n));
    }
    args.push_back("missing \xff.pas");
    expected += "\"missing \xff.pas\"\nkan niet worden gelezen: " + std::string(std::strerror(ENOENT)) + "\n";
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
    EXPECT_EQ(r.err, "\"" + name + "\"\nkan niet worden omgezet naar \"" + name +
                         ".htm\": " + std::strerror(ENAMETOOLONG) + "\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{name});
}

}  // namespace
}  // namespace vornikel::faults
