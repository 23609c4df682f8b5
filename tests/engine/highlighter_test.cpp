// The line highlighter, one line (or a few lines in a row) at a time, in both formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_engine.h"
#include "test_support.h"

namespace vornikel {
namespace {

struct LinesCase {
    const char* name;
    bool rtf;
    std::vector<std::string> lines;     // fed in order to one engine, flags carried over
    std::vector<std::string> expected;  // one output per line
};

#define C_ON "<span class=\"comment\">"
#define C_OFF "</span>"
#define R_BOLD "\\plain\\f0\\fs18\\cf0\\b "
#define R_PLAIN "\\plain\\f0\\fs18\\cf0 "
#define R_COMM "\\plain\\f0\\fs18\\cf1\\i "

const LinesCase kCases[] = {
    {"BoldWordTakesItsDelimiter",
     false,
     {"begin { note } end;"},
     {"<b>begin </b>" C_ON "{ note }" C_OFF " <b>end;</b>"}},
    {"BracketIsADelimiterOfItsOwn", false, {"if (a<b) then"}, {"<b>if </b>(a&lt;b) <b>then</b>"}},
    {"FlushAtCommentOpeningBoldsPendingWord", false, {"Begin//c"}, {"<b>Begin</b>" C_ON "//c" C_OFF}},
    {"NothingHappensInsideStrings", false, {"a := 'b{c'; // done"}, {"a := 'b{c'; " C_ON "// done" C_OFF}},
    {"StarParenClosesAtOnce", false, {"(*)x"}, {C_ON "(*)" C_OFF "x"}},
    {"CommentsDoNotNest", false, {"(* a { b *) c"}, {C_ON "(* a { b *)" C_OFF " c"}},
    {"BraceInsideBraceCommentIsText", false, {"{ a { b } end"}, {C_ON "{ a { b }" C_OFF " <b>end</b>"}},
    {"ApostropheInCommentIsText", false, {"{ it's here } begin"}, {C_ON "{ it's here }" C_OFF " <b>begin</b>"}},
    {"BlockCommentCarriesOverLines",
     false,
     {"{ start", "still begin", "end } end"},
     {C_ON "{ start", "still begin", "end }" C_OFF " <b>end</b>"}},
    {"StarCommentCarriesOverLines",
     false,
     {"x (* one", "two *) do"},
     {"x " C_ON "(* one", "two *)" C_OFF " <b>do</b>"}},
    {"StringStateEndsWithTheLine", false, {"s := 'open", "begin"}, {"s := 'open", "<b>begin</b>"}},
    {"LineCommentEndsWithTheLine", false, {"// end", "end"}, {C_ON "// end" C_OFF, "<b>end</b>"}},
    {"TabIsNotTrimmed", false, {"begin\tx"}, {"begin\tx"}},
    {"BracketIsNotTrimmed", false, {"if(x)"}, {"if(x)"}},
    {"CaseIsFolded", false, {"BEGIN bEgIn End."}, {"<b>BEGIN </b><b>bEgIn </b><b>End.</b>"}},
    {"DirectivesAreNotReserved",
     false,
     {"procedure P; overload; abstract;"},
     {"<b>procedure </b>P; overload; abstract;"}},
    {"AccentedLetterIsNotFolded", false, {"begi\xe9 end"}, {"begi\xe9 <b>end</b>"}},
    {"HtmlEscapes", false, {"a<>b & c"}, {"a&lt;&gt;b &amp; c"}},
    {"EmptyLineStaysEmpty", false, {""}, {""}},
    {"LoneSlashIsNoComment", false, {"a / b /"}, {"a / b /"}},
    {"ParenAtLineEndOpensNothing", false, {"x("}, {"x("}},
    {"QuoteInsideLineCommentIsText", false, {"// don't", "begin"}, {C_ON "// don't" C_OFF, "<b>begin</b>"}},
    {"HighBytesAreWordCharacters", false, {"\xe9nd end\xe9"}, {"\xe9nd end\xe9"}},

    {"RtfEscapesBracesAndBackslash", true, {"{x} y"}, {R_COMM "\\{x\\}" R_PLAIN " y"}},
    {"RtfKeepsAngleBrackets", true, {"while i<>0 do"}, {R_BOLD "while " R_PLAIN "i<>0 " R_BOLD "do" R_PLAIN}},
    {"RtfBackslashIsADelimiter", true, {"end\\x"}, {"end\\\\x"}},
    {"RtfEmptyLineStaysEmpty", true, {""}, {""}},
    {"RtfHighBytesPassRaw", true, {"caf\xe9 \x80"}, {"caf\xe9 \x80"}},
};

class Highlighter : public testing::TestWithParam<LinesCase> {};

TEST_P(Highlighter, Lines) {
    const LinesCase& c = GetParam();
    TParserEngine e({.format = test::FormatOf(c.rtf)});
    ASSERT_EQ(c.lines.size(), c.expected.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(e.ParseString(c.lines[i]), c.expected[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Highlighter, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The public fields may change between lines on one engine (the window sets them before each run): every
// line follows them as they stand, also when they return to an earlier combination.
TEST(HighlighterState, EachLineFollowsThePublicFields) {
    struct Step {
        bool rtf, utf8;
        std::string expected;
    };
    // clang-format off
    const Step steps[] = {
        {false, false, "<b>begin </b>\xc3\xa9"},
        {true, false, R_BOLD "begin " R_PLAIN "\xc3\xa9"},
        {true, true, R_BOLD "begin " R_PLAIN "\\u233?"},
        {false, true, "<b>begin </b>\xc3\xa9"},
        {true, false, R_BOLD "begin " R_PLAIN "\xc3\xa9"},
    };
    // clang-format on
    TParserEngine e({.format = OutputFormat::kHtml});
    for (const Step& step : steps) {
        e.RtfOutput = step.rtf;
        e.Utf8Source = step.utf8;
        EXPECT_EQ(e.ParseString("begin \xc3\xa9"), step.expected) << step.rtf << step.utf8;
    }
}

TEST(HighlighterState, CommentFlagsReflectWhatIsOpen) {
    TParserEngine e({.format = OutputFormat::kHtml});
    e.ParseString("x { open");
    EXPECT_TRUE(e.InBraceComment);
    EXPECT_FALSE(e.InStarComment);
    e.ParseString("(* still brace }");
    EXPECT_FALSE(e.InBraceComment);
    e.ParseString("(* star");
    EXPECT_TRUE(e.InStarComment);
    e.ParseString("'quoted");
    EXPECT_FALSE(e.InString) << "apostrophes inside comments do not open strings";
    e.ResetState();
    EXPECT_FALSE(e.InStarComment);
}

// Every byte between two reserved words, at the start of a line and past the first 64 bytes: a delimiter
// ends the word before it, so "end" is a word of its own and bold; "begin" stays bold only when the
// delimiter trims off it; any other byte joins the two into one word that is not reserved.
TEST(HighlighterState, EveryByteBetweenTwoReservedWords) {
    const std::string trimmed = " .;";
    const std::string kept("\t\n\r\x1a()/[\\]}", 11);
    TParserEngine e({.format = OutputFormat::kHtml});
    for (const std::string& before : {std::string(), std::string(70, ' ')}) {
        for (int c = 0; c < 256; ++c) {
            const char b = static_cast<char>(c);
            SCOPED_TRACE("byte " + std::to_string(c) + " after " + std::to_string(before.size()) + " bytes");
            const std::string out = e.ParseString(before + "begin" + b + "end x");
            e.ResetState();
            const bool endsWord = b == '{' || trimmed.find(b) != std::string::npos || kept.find(b) != std::string::npos;
            EXPECT_EQ(TParserEngine::IsSpace(static_cast<unsigned char>(c)), endsWord);
            if (b == '{') {
                EXPECT_EQ(out, before + "<b>begin</b>" C_ON "{end x");  // the comment takes the rest
            } else if (trimmed.find(b) != std::string::npos) {
                EXPECT_EQ(out, before + "<b>begin" + b + "</b><b>end </b>x");
            } else if (kept.find(b) != std::string::npos) {
                EXPECT_EQ(out, before + "begin" + b + "<b>end </b>x");
            } else {
                EXPECT_EQ(out.find("<b>"), std::string::npos) << out;
            }
        }
    }
}

TEST(HighlighterState, VeryLongLineKeepsEveryByte) {
    std::string line;
    for (int i = 0; i < 200000; ++i) line += "begin x:=y<z; ";
    EXPECT_TRUE(test::HtmlBodyText(test::ConvertedText(line, false)) == line + "\r\n");
}

}  // namespace
}  // namespace vornikel
