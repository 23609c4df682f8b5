// Reading rules: line ends, byte 26, a last line without an end, and lines longer than a read buffer,
// from memory and from files (which go through the buffered path).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io_error.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

std::vector<std::string> Lines(SourceReader r) {
    std::vector<std::string> v;
    std::string_view line;
    while (r.NextLine(line)) v.emplace_back(line);
    return v;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

const ReadCase kReadCases[] = {
    {"Empty", "", {}},
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"LfAlone", "a\nb\n", {"a", "b"}},
    {"CrAlone", "a\rb\r", {"a", "b"}},
    {"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
    {"EmptyLines", "\r\n\r\n", {"", ""}},
    {"LastLineWithoutEnd", "x", {"x"}},
    {"EndMarkStopsReading", "a\r\nb\x1a\r\nc", {"a", "b"}},
    {"EndMarkAfterLineEnd", "a\r\n\x1a", {"a"}},
    {"EndMarkAlone", "\x1a", {}},
    {"NulIsText", std::string("a\0b", 3), {std::string("a\0b", 3)}},
    {"BomSkipped", "\xef\xbb\xbf" "a\r\n", {"a"}},
};

class ReadingRules : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, FromMemoryAndFile) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(Lines(SourceReader::FromMemory(c.bytes)), c.lines);
    test::TempDir dir;
    test::WriteFile(dir.File("s.pas"), c.bytes);
    EXPECT_EQ(Lines(SourceReader::OpenFile(dir.File("s.pas"))), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingRules, testing::ValuesIn(kReadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ReadingRulesLarge, LinesAcrossBufferBoundaries) {
    // Lines of many sizes around the read buffer's, with CR LF pairs that fall on a boundary.
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t len : {0ul, 1ul, 262143ul, 262144ul, 262145ul, 3ul << 20, 5ul}) {
        std::string line(len, 'x');
        if (len > 2) line[len / 2] = '\t';
        expected.push_back(line);
        bytes += line;
        bytes += "\r\n";
    }
    bytes += "tail";
    expected.push_back("tail");
    test::TempDir dir;
    test::WriteFile(dir.File("big.pas"), bytes);
    EXPECT_EQ(Lines(SourceReader::OpenFile(dir.File("big.pas"))), expected);
}

TEST(ReadingRulesLarge, EncodingOfLargeFilesLooksAtEverything) {
    test::TempDir dir;
    std::string ascii(1 << 20, 'a');
    test::WriteFile(dir.File("late.pas"), ascii + "\xc3\xa9");
    SourceReader late = SourceReader::OpenFile(dir.File("late.pas"));
    EXPECT_TRUE(late.Utf8()) << "UTF-8 found after the first buffer";
    EXPECT_EQ(Lines(std::move(late)).back().size(), ascii.size() + 2) << "and reading starts over from the top";

    test::WriteFile(dir.File("bad.pas"), "\xc3\xa9" + ascii + "\xe9");
    EXPECT_FALSE(SourceReader::OpenFile(dir.File("bad.pas")).Utf8()) << "an invalid byte late makes it 8-bit";

    test::WriteFile(dir.File("mark.pas"), "\xc3\xa9" + ascii + "\x1a\xe9");
    EXPECT_TRUE(SourceReader::OpenFile(dir.File("mark.pas")).Utf8()) << "bytes after byte 26 do not count";
}

TEST(ReadingRulesLarge, RefusesWhatIsNotARegularFile) {
    test::TempDir dir;
    EXPECT_THROW(SourceReader::OpenFile(dir.File("missing.pas")), IoError);
    EXPECT_THROW(SourceReader::OpenFile(dir.Path().string()), IoError);
}

}  // namespace
}  // namespace vornikel
