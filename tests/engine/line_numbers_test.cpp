// Documents with line numbers: every line begins with its number, right-aligned to the widest, and a
// space, outside any bold or comment markup; taking the numbers out gives the document without them,
// byte for byte; read back, each line shows the number in grey and then the same text in the same
// styles as without them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "markup.h"
#include "parser_engine.h"
#include "rtf_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

struct Source {
    const char* name;
    std::string bytes;
    std::size_t lines;
};

const Source kSources[] = {
    {"Empty", "", 0},
    {"OneLineNoEnd", "begin end.", 1},
    {"BraceCommentOverLines", "x := 1; { one\r\ntwo\r\n three } y;\r\n", 3},
    {"StarCommentOverLines", "(* a\nbegin\n*) end\n", 3},
    {"CommentOpenAtTheEnd", "begin { never closed\r\nend", 2},
    {"LineCommentAndString", "// begin\r\nWriteLn('{ not a comment');\r\n", 2},
    {"MixedEndsAndEmptyLines", "a\r\rb\n\r\nc", 5},
    {"EndMark", "begin\r\nend.\x1a garbage\r\n", 2},
    {"Utf8", "\xef\xbb\xbf{ caf\xc3\xa9\r\n} begin", 2},
    {"EightBit", "{ caf\xe9 }\r\nbegin\r\n", 2},
    {"Escapes", "if a<b then {\\x}\r\n& c\\d\r\n", 2},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

class LineNumbers : public testing::TestWithParam<Source> {};

TEST_P(LineNumbers, TakenOutGiveTheDocumentWithout) {
    const Source& s = GetParam();
    for (const bool rtf : {false, true}) {
        SCOPED_TRACE(rtf ? "RTF" : "HTML");
        TParserEngine engine({.format = test::FormatOf(rtf)});
        const std::string plain = engine.ConvertText(s.bytes);
        engine.LineNumbers = true;
        const std::string numbered = engine.ConvertText(s.bytes);
        const test::NumberedDocument split = test::SplitLineNumbers(numbered, rtf);
        EXPECT_EQ(split.numbers, test::ExpectedLineNumbers(s.lines));
        EXPECT_EQ(split.withoutNumbers, plain);
        engine.LineNumbers = false;
        EXPECT_EQ(engine.ConvertText(s.bytes), plain) << "the option leaves nothing behind in the engine";
    }
}

TEST_P(LineNumbers, HtmlShowsNumberSpaceAndLine) {
    const Source& s = GetParam();
    TParserEngine engine({.format = OutputFormat::kHtml, .lineNumbers = true});
    const std::string text = test::HtmlBodyText(engine.ConvertText(s.bytes), true);
    std::string expected;
    std::size_t n = 0;
    const std::vector<std::string> numbers = test::ExpectedLineNumbers(s.lines);
    const std::string lines = test::SourceLines(s.bytes);
    for (std::size_t from = 0; from < lines.size();) {
        const auto eol = lines.find("\r\n", from);
        expected += numbers.at(n++) + lines.substr(from, eol + 2 - from);
        from = eol + 2;
    }
    EXPECT_EQ(text, expected);
}

// The runs of each line, with runs of the same style joined: what a reader sees line by line.
std::vector<std::vector<rtf::Run>> RunsPerLine(const rtf::Document& doc) {
    std::vector<std::vector<rtf::Run>> lines(1);
    const auto add = [&](std::string_view text, const rtf::CharStyle& style) {
        if (text.empty()) return;
        auto& line = lines.back();
        if (!line.empty() && line.back().style == style) {
            line.back().text += text;
        } else {
            line.push_back({std::string(text), style});
        }
    };
    for (const rtf::Run& run : doc.runs) {
        std::string_view text = run.text;
        for (auto eol = text.find('\n'); eol != std::string_view::npos; eol = text.find('\n')) {
            add(text.substr(0, eol), run.style);
            lines.emplace_back();
            text.remove_prefix(eol + 1);
        }
        add(text, run.style);
    }
    return lines;
}

TEST_P(LineNumbers, RtfShowsGreyNumberThenTheSameRuns) {
    const Source& s = GetParam();
    TParserEngine engine({.format = OutputFormat::kRtf});
    const auto plain = RunsPerLine(rtf::Read(engine.ConvertText(s.bytes)));
    engine.LineNumbers = true;
    const auto numbered = RunsPerLine(rtf::Read(engine.ConvertText(s.bytes)));
    const std::vector<std::string> numbers = test::ExpectedLineNumbers(s.lines);
    ASSERT_EQ(numbered.size(), plain.size());
    ASSERT_GE(plain.size(), s.lines);
    for (std::size_t i = 0; i < s.lines; ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_FALSE(numbered[i].empty());
        const rtf::Run& number = numbered[i].front();
        EXPECT_EQ(number.text, numbers[i]);
        EXPECT_EQ(number.style.color, 0x808080u);
        EXPECT_FALSE(number.style.bold || number.style.italic);
        std::vector<rtf::Run> rest(numbered[i].begin() + 1, numbered[i].end());
        ASSERT_EQ(rest.size(), plain[i].size());
        for (std::size_t k = 0; k < rest.size(); ++k) {
            EXPECT_EQ(rest[k].text, plain[i][k].text);
            EXPECT_TRUE(rest[k].style == plain[i][k].style) << "run " << k << ": " << rest[k].text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, LineNumbers, testing::ValuesIn(kSources),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LineNumberWidth, FollowsTheLastNumber) {
    struct Case {
        std::size_t lines;
        const char* first;
        const char* last;
    };
    for (const Case c :
         {Case{9, "1 ", "9 "}, Case{10, " 1 ", "10 "}, Case{99, " 1 ", "99 "}, Case{100, "  1 ", "100 "}}) {
        SCOPED_TRACE(c.lines);
        std::string source;
        for (std::size_t i = 0; i < c.lines; ++i) source += "begin\r\n";
        TParserEngine engine({.format = OutputFormat::kHtml, .lineNumbers = true});
        const auto numbers = test::SplitLineNumbers(engine.ConvertText(source), false).numbers;
        ASSERT_EQ(numbers.size(), c.lines);
        EXPECT_EQ(numbers, test::ExpectedLineNumbers(c.lines));
        EXPECT_EQ(numbers.front(), c.first);
        EXPECT_EQ(numbers.back(), c.last);
        // A tenth line without a line end still counts.
        source += "x";
        const auto more = test::SplitLineNumbers(engine.ConvertText(source), false).numbers;
        EXPECT_EQ(more.back(), std::to_string(c.lines + 1) + " ");
    }
}

TEST(LineNumberWidth, FilesLargerThanOneBufferAreCountedFirst) {
    // 100000 lines over several read buffers, with CR LF pairs split between them.
    std::string source;
    for (int i = 0; i < 100000; ++i) source += i % 3 == 0 ? "begin\r\n" : i % 3 == 1 ? "{ x }\r" : "end\n";
    test::TempDir dir;
    test::WriteFile(dir.File("big.pas"), source);
    for (const bool rtf : {false, true}) {
        TParserEngine engine({.format = test::FormatOf(rtf), .lineNumbers = true});
        const std::string out = dir.File(rtf ? "big.rtf" : "big.htm");
        ASSERT_TRUE(engine.ConvertFileIfText(dir.File("big.pas"), out));
        EXPECT_EQ(test::ReadFile(out), engine.ConvertText(source));
        EXPECT_EQ(test::SplitLineNumbers(test::ReadFile(out), rtf).numbers, test::ExpectedLineNumbers(100000));
    }
}

// A file that grows while it is read has more lines than were counted: those numbers are written whole,
// wider than the rest, and an open comment is still closed around each.
TEST(LineNumberWidth, NumbersBeyondTheCountAreWrittenWhole) {
    for (const bool rtf : {false, true}) {
        const markup::Fragments& f = markup::ForDocument({.format = test::FormatOf(rtf), .lineNumbers = true});
        markup::NumberPrefix numbers(f, 1);
        for (std::size_t n = 1; n <= 1200; ++n) {
            const bool inComment = n % 7 == 0;
            const std::string number = std::string(f.numberOn) + std::to_string(n) + " " + std::string(f.numberOff);
            const std::string expected = inComment ? std::string(f.commOff) + number + std::string(f.commOn) : number;
            ASSERT_EQ(numbers.Next(inComment), expected) << (rtf ? "RTF, " : "HTML, ") << "line " << n;
        }
    }
}

}  // namespace
}  // namespace vornikel
