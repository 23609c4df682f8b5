// The terminal's documents: what reaches the terminal of the source's bytes, the escapes of each look
// and colour depth, and the reset at every line's end. The golden documents (data/terminal/) hold whole
// documents; the tmux test shows them in a terminal.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "parser_engine.h"
#include "test_support.h"
#include "utf8.h"

namespace vornikel {
namespace {

std::string Terminal(std::string_view source, DocumentOptions options = {}) {
    options.format = OutputFormat::kAnsi;
    return test::ConvertedText(source, options);
}

TEST(TerminalDocument, SourceBytesReachTheTerminalOnlyAsText) {
    struct Case {
        const char* name;
        std::string source, expected;
    };
    const Case cases[] = {
        {"C0 controls and DEL in caret notation", "a\x01\x1b[2J\x7f", "a^A^[[2J^?"},
        {"tabs to every 8th column", "ab\tc\t\td", "ab      c               d"},
        {"a tab after a shown control counts its two columns", "\x1b\tx", "^[      x"},
        {"8-bit source read as Windows-1252", "\x80 \x9b \xe9 \x81", "\xe2\x82\xac \xe2\x80\xba \xc3\xa9 \\x81"},
        {"UTF-8 C1 controls by value", "\xc3\xa9\xc2\x9b\xc2\x85", "\xc3\xa9\\x9b\\x85"},
        {"a tab after a UTF-8 character", "\xc3\xa9\tx", "\xc3\xa9       x"},
        {"a tab after a wide character", "\xe6\x97\xa5\tx", "\xe6\x97\xa5      x"},
    };
    DocumentOptions blackAndWhite;
    blackAndWhite.look.style = "zwartwit";
    for (const Case& c : cases) EXPECT_EQ(Terminal(c.source, blackAndWhite), c.expected + "\x1b[0m\n") << c.name;
}

TEST(TerminalDocument, EscapesFollowTheLookAndColourDepth) {
    struct Case {
        const char* name;
        const char* style;
        AnsiColours colours;
        bool numbered;
        std::string expected;
    };
    using enum AnsiColours;
    const Case cases[] = {
        {"classic in 16 colours", "klassiek", k16, false, "x \x1b[3;34m{c}\x1b[0m \x1b[1mbegin\x1b[0m\n"},
        {"classic in 256 colours", "klassiek", k256, false, "x \x1b[3;38;5;21m{c}\x1b[0m \x1b[1mbegin\x1b[0m\n"},
        {"classic in 24-bit colour", "klassiek", kTrueColour, false,
         "x \x1b[3;38;2;0;0;255m{c}\x1b[0m \x1b[1mbegin\x1b[0m\n"},
        {"zwartwit: no colour", "zwartwit", kTrueColour, false, "x \x1b[3m{c}\x1b[0m \x1b[1mbegin\x1b[0m\n"},
        {"donker: plain text in the terminal's own colour", "donker", kTrueColour, false,
         "x \x1b[3;38;2;106;153;85m{c}\x1b[0m \x1b[1;38;2;86;156;214mbegin\x1b[0m\n"},
        {"line numbers in the look's colour", "klassiek", k16, true,
         "\x1b[90m1 \x1b[0mx \x1b[3;34m{c}\x1b[0m \x1b[1mbegin\x1b[0m\n"},
    };
    for (const Case& c : cases) {
        DocumentOptions options;
        options.look.style = c.style;
        options.ansiColours = c.colours;
        options.lineNumbers = c.numbered;
        EXPECT_EQ(Terminal("x {c} begin", options), c.expected) << c.name;
    }
}

// Every line ends with a reset, so that a pager's search and grep see each line alone; a comment over
// several lines is opened again on each.
TEST(TerminalDocument, EveryLineStandsAlone) {
    for (const Highlighting h : {Highlighting::kClassic, Highlighting::kPascal}) {
        const std::string doc = Terminal("{ one\r\ntwo }\r\n\r\nx", {.highlighting = h});
        EXPECT_EQ(doc, "\x1b[3;38;5;21m{ one\x1b[0m\n\x1b[3;38;5;21mtwo }\x1b[0m\n\x1b[0m\nx\x1b[0m\n")
            << static_cast<int>(h);
    }
}

// Whatever the source holds, what reaches the terminal is the escapes we write and UTF-8 text without a
// control: random sources of every byte value, in both readings and both encodings, with the escapes
// taken out, leave nothing below 0x20 but the line feeds, no DEL and no C1 control; and one line for
// each of the source's.
TEST(TerminalDocument, NoSourceByteActsAsAControl) {
    std::mt19937 rng(37);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 400);
    for (int n = 0; n < 400; ++n) {
        // Every other source ASCII after two UTF-8 characters (one a C1 control), so that it is read as
        // UTF-8; the rest of every byte value, read as Windows-1252.
        const bool utf8 = n % 2 == 0;
        std::string source = utf8 ? "\xc3\xa9\xc2\x9b" : "";
        for (int k = len(rng); k > 0; --k) source += static_cast<char>(byte(rng) & (utf8 ? 0x7f : 0xff));
        for (const Highlighting h : {Highlighting::kClassic, Highlighting::kPascal}) {
            DocumentOptions options;
            options.highlighting = h;
            options.lineNumbers = n % 3 == 0;
            const std::string doc = Terminal(source, options);
            std::string text;
            for (std::size_t i = 0; i < doc.size(); ++i) {
                if (doc[i] == '\x1b') {  // one of ours: ESC [ digits and semicolons m
                    std::size_t end = i + 1;
                    ASSERT_TRUE(end < doc.size() && doc[end] == '[');
                    while (++end < doc.size() &&
                           (std::isdigit(static_cast<unsigned char>(doc[end])) || doc[end] == ';')) {}
                    ASSERT_TRUE(end < doc.size() && doc[end] == 'm') << testing::PrintToString(source);
                    i = end;
                    continue;
                }
                text += doc[i];
            }
            std::size_t lines = 0;
            for (std::size_t i = 0; i < text.size();) {
                const auto c = static_cast<unsigned char>(text[i]);
                if (c < 0x80) {
                    ASSERT_TRUE((c >= 0x20 && c != 0x7f) || c == '\n') << testing::PrintToString(source);
                    lines += c == '\n';
                    ++i;
                    continue;
                }
                std::uint32_t cp = 0;
                const std::size_t length = utf8::SequenceAt(text, i, cp);
                ASSERT_GT(length, 0u) << testing::PrintToString(source);
                ASSERT_FALSE(cp >= 0x80 && cp < 0xA0) << testing::PrintToString(source);
                i += length;
            }
            const std::string sourceLines = test::SourceLines(source);  // each line ends in CR LF
            std::size_t expected = 0;
            for (std::size_t at = sourceLines.find("\r\n"); at != std::string::npos;
                 at = sourceLines.find("\r\n", at + 2))
                ++expected;
            EXPECT_EQ(lines, expected) << testing::PrintToString(source);
        }
    }
}

}  // namespace
}  // namespace vornikel
