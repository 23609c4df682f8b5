// The classic reading as runs against the classic highlighter: random lines, read into runs and written
// by the HTML run writer, must give what the highlighter writes for them (which the reference model
// holds to the rules), up to the comment that a line of runs opens and closes itself; and the runs join
// back into the line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "classic_reader.h"
#include "markup.h"
#include "parser_engine.h"
#include "reserved_words.h"
#include "run_writer.h"

namespace vornikel {
namespace {

struct Collect final : pascal::RunSink {
    void Write(std::span<const pascal::Run> runs) override {
        for (const pascal::Run& r : runs) {
            EXPECT_FALSE(r.text.empty());
            text += r.text;
            kinds += std::string(r.text.size(), static_cast<char>('0' + static_cast<int>(r.kind)));
        }
    }
    std::string text, kinds;
};

TEST(ClassicReader, RunsWriteWhatTheHighlighterWrites) {
    // clang-format off
    const std::vector<std::string> kPieces = {
        "begin", "END", "end;", "end.", "x.", "of;", " ", "  ", "\t", "{", "}", "(*", "*)", "(", ")", "*",
        "//", "/", "'", "x", "If", "<", "&", "\\", ";", ".", "[", "]", ",", ":=", "\xe9", "do{", "(*)", "1"};
    // clang-format on
    const ReservedWordIndex index(std::vector<std::string>(ReservedWords().begin(), ReservedWords().end()));
    const markup::Fragments& f = markup::ForDocument({});
    TParserEngine engine(DocumentOptions{});
    detail::LexFlags flags;
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1), len(0, 40);
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        for (std::size_t k = len(rng); k > 0; --k) line += kPieces[piece(rng)];
        const bool openBefore = flags.inBraceComment || flags.inStarComment;
        ASSERT_EQ(openBefore, engine.InBraceComment || engine.InStarComment);

        OutputBuffer buf;
        pascal::RunWriter writer(OutputFormat::kHtml, false, buf);
        classic::ReadLine(line, flags, index, writer);
        Collect collected;
        detail::LexFlags again{.inBraceComment = openBefore && engine.InBraceComment,
                               .inStarComment = openBefore && engine.InStarComment};
        classic::ReadLine(line, again, index, collected);

        const std::string highlighted = engine.ParseString(line);
        const bool openAfter = engine.InBraceComment || engine.InStarComment;
        std::string expected = highlighted;
        if (!line.empty() && openBefore) expected = std::string(f.commOn) + expected;
        if (!line.empty() && openAfter) expected += f.commOff;
        ASSERT_EQ(std::string(buf.View()), expected) << "line " << n << ": " << testing::PrintToString(line);
        ASSERT_EQ(collected.text, line);
        ASSERT_EQ(flags.inBraceComment, engine.InBraceComment);
        ASSERT_EQ(flags.inStarComment, engine.InStarComment);
        ASSERT_EQ(flags.inString, engine.InString);
    }
}

}  // namespace
}  // namespace vornikel
