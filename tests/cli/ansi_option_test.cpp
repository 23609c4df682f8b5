// vornikel-cli --ansi: the colour depth it picks, the rules it shares with the other formats, standard
// output with a heading per file, and what a real terminal (tmux) shows of its output.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "cli_fixture.h"

namespace vornikel::test {
namespace {

class AnsiOption : public CliTest {};

TEST_F(AnsiOption, PicksTheColourDepth) {
    Put("a.pas", "{c}\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string comment;  // the comment's escape
    };
    const Case cases[] = {
        {"256 by default", {"--ansi", "a.pas"}, {}, "\x1b[3;38;5;21m"},
        {"24-bit where COLORTERM says so", {"--ansi", "a.pas"}, {"COLORTERM=truecolor"}, "\x1b[3;38;2;0;0;255m"},
        {"COLORTERM's other spelling", {"--ansi", "a.pas"}, {"COLORTERM=24bit"}, "\x1b[3;38;2;0;0;255m"},
        {"a value wins over COLORTERM", {"--ansi=16", "a.pas"}, {"COLORTERM=truecolor"}, "\x1b[3;34m"},
        {"256 asked for", {"--ansi=256", "a.pas"}, {"COLORTERM=truecolor"}, "\x1b[3;38;5;21m"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args, {.environment = c.environment});
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        EXPECT_EQ(r.out, c.comment + "{c}\x1b[0m\n") << c.name;
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"a.pas"}) << "nothing written beside the source";
}

TEST_F(AnsiOption, UsageErrors) {
    Put("a.pas");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--ansi=88", "a.pas"}, "onbekend aantal kleuren \"88\" bij --ansi"},
        {{"--ansi", "--html", "a.pas"}, "kies één formaat"},
        {{"--ansi", "--fragment", "a.pas"}, "--fragment werkt niet met --ansi"},
        {{"--ansi", "--css"}, "--css werkt niet met --ansi"},
        {{"--ansi", "-d", "out", "a.pas"}, "-d werkt niet met --ansi"},
        {{"--ansi", "-o", "x", "a.pas", "a.pas"}, "-o werkt met precies één bestand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ExpectUsageError(Run(c.args), c.message);
    }
}

// Several files one after another on standard output, each after its name as head(1) shows them; one
// that is no text is said and left out; -o puts the one document in a file.
TEST_F(AnsiOption, StandardOutputAndOutputFile) {
    Put("a.pas", "x\r\n");
    Put("b.pas", "y\r\n");
    Put("c.bin", kBinary);
    CliResult r = Run({"--ansi", "-j4", "a.pas", "c.bin", "b.pas"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "==> a.pas <==\nx\x1b[0m\n\n==> b.pas <==\ny\x1b[0m\n");
    EXPECT_EQ(r.err, NotText("c.bin"));

    r = Run({"--ansi", "a.pas"});
    EXPECT_EQ(r.out, "x\x1b[0m\n") << "one file: no heading";
    r = Run({"--ansi", "-o", "a.ans", "a.pas"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("a.ans"), "x\x1b[0m\n");
    r = Run({"--ansi"}, {.input = Stdin::Bytes("begin\n")});
    EXPECT_EQ(r.out, "\x1b[1mbegin\x1b[0m\n");
}

// What a terminal shows: the output run in tmux, the pane captured with its colours. The text is the
// source's (tabs as spaces, a control shown as ^[), the colours are the look's, and an escape in the
// source changes none.
TEST_F(AnsiOption, TmuxShowsTheColouredSource) {
    if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed (build.sh test installs it)";
    // The escape comes after the first 256 bytes, where the text test does not look.
    std::string source = "unit Demo; { comment }\r\n";
    for (int k = 0; k < 5; ++k) source += "{ a line to put the escape behind the text test's bytes }\r\n";
    source += "const S = 'red\x1b[31m';\tT = 1;\r\nbegin end.\r\n";
    Put("demo.pas", source);
    const std::string socket = (dir_.Path() / "tmux.sock").string();
    const std::string cli = VORNIKEL_BINARY_DIR "/vornikel-cli";
    const std::string tmux = "/usr/bin/tmux -S " + socket + " ";
    const std::string command = "cd " + dir_.Path().string() + " && " + cli +
                                " --pascal --ansi=truecolor demo.pas; echo END-OF-OUTPUT; sleep 60";
    ASSERT_EQ(std::system((tmux + "-f /dev/null new-session -d -x 80 -y 12 \"" + command + "\"").c_str()), 0);
    const auto capture = [&](const char* flags) {
        std::string out;
        if (FILE* p = ::popen((tmux + "capture-pane -p " + flags + " -t 0").c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    };
    std::string text;
    for (int tries = 0; tries < 100 && text.find("END-OF-OUTPUT") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        text = capture("");
    }
    const std::string coloured = capture("-e");
    std::system((tmux + "kill-server").c_str());

    std::string expected = "unit Demo; { comment }\n";
    for (int k = 0; k < 5; ++k) expected += "{ a line to put the escape behind the text test's bytes }\n";
    expected += "const S = 'red^[[31m';  T = 1;\nbegin end.\nEND-OF-OUTPUT\n";
    EXPECT_TRUE(text.starts_with(expected)) << text;
    // tmux writes each cell's attributes again as SGR: bold for the words, italic blue for the comment,
    // the string's colour, and no red from the source's escape.
    const auto has = [&](std::string_view s) { return coloured.find(s) != std::string::npos; };
    // The SGR sequences that stand right before the first `word`.
    const auto sgrBefore = [&](std::string_view word) {
        std::size_t end = coloured.find(word);
        if (end == std::string::npos) return std::string("(no ") + std::string(word) + ")";
        std::size_t start = end;
        while (start > 0 && coloured[start - 1] == 'm') {
            const std::size_t esc = coloured.rfind('\x1b', start - 1);
            if (esc == std::string::npos || coloured.compare(esc, 2, "\x1b[") != 0 ||
                coloured.find_first_not_of("0123456789;", esc + 2) != start - 1) {
                break;
            }
            start = esc;
        }
        return coloured.substr(start, end - start);
    };
    EXPECT_NE(sgrBefore("unit").find("\x1b[1m"), std::string::npos) << coloured;
    EXPECT_TRUE(has("\x1b[3m\x1b[38;2;0;0;255m{ comment }")) << coloured;
    EXPECT_TRUE(has("\x1b[38;2;163;21;21m'red^[[31m'")) << coloured;
    EXPECT_FALSE(has("\x1b[31m")) << coloured;
}

}  // namespace
}  // namespace vornikel::test
