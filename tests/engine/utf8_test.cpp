// The UTF-8 rule shared by the reader's encoding test and the RTF writer: the edges of each lead
// byte's range, where a rule written from memory goes wrong.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parser_engine.h"
#include "source_reader.h"
#include "utf8.h"

namespace vornikel {
namespace {

TEST(Utf8, SequenceEdges) {
    struct Case {
        std::string_view bytes;
        std::size_t length;  // 0: no valid sequence at the first byte
        std::uint32_t cp;
    };
    const Case cases[] = {
        {"A", 0, 0},
        {"\xC2\x80", 2, 0x80},
        {"\xC1\xBF", 0, 0},  // overlong two-byte form
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xE0\x9F\xBF", 0, 0},  // overlong three-byte form
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xED\xA0\x80", 0, 0},  // a surrogate
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong four-byte form
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\x80", 0, 0},          // a continuation byte alone
        {"\xE2\x82", 0, 0},      // cut short by the end
        {"\xE2\x28\xAC", 0, 0},  // a later byte no continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        std::uint32_t cp = 0;
        EXPECT_EQ(utf8::SequenceAt(c.bytes, 0, cp), c.length);
        if (c.length != 0) {
            EXPECT_EQ(cp, c.cp);
        }
        // The reader takes a source as UTF-8 exactly when its sequences are valid; the RTF writer then
        // escapes the character whole, or a byte that starts none as a code page character.
        std::string source(1, 'x');
        source.append(c.bytes);
        const bool valid = c.length == c.bytes.size();
        EXPECT_EQ(SourceReader::FromMemory(source).Utf8(), valid);
        if (valid) {
            TParserEngine engine({.format = OutputFormat::kRtf});
            engine.Utf8Source = true;
            EXPECT_EQ(engine.ParseString(c.bytes).find("\\'"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vornikel
