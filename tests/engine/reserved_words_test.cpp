#include <gtest/gtest.h>

#include "parser_engine.h"
#include "reserved_words.h"

namespace vornikel {
namespace {

TEST(ReservedWords, TableHoldsTheWordsInOrder) {
    TParserEngine e;
    EXPECT_FALSE(e.IsGereserveerd("begin")) << "nothing is reserved before the table is filled";
    e.MaakPascalLijst();
    ASSERT_EQ(e.PascalLijst.size(), 83u);
    EXPECT_EQ(e.PascalLijst.front(), "and");
    EXPECT_EQ(e.PascalLijst[33], "implementation");
    EXPECT_EQ(e.PascalLijst.back(), "xor");
    for (const std::string& w : e.PascalLijst) EXPECT_TRUE(e.IsGereserveerd(w)) << w;
}

TEST(ReservedWords, TrimWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"END;", "END"}, {"end.", "end"}, {"  begin", "begin"}, {";", ""}, {".", ""}, {" ", ""},
        {"x;;", "x"},    {"a.b", "a.b"},  {"begin\t", "begin\t"}, {"if(", "if("}, {"", ""}, {"  ", ""},
        {" x ", "x"},    {"..", ""},
    };
    for (const auto& [in, out] : cases) {
        std::string w = in;
        TrimWord(w);
        EXPECT_EQ(w, out) << "input '" << in << "'";
        EXPECT_EQ(TrimmedWord(in), out) << "input '" << in << "'";
    }
}

TEST(ReservedWords, IsGereserveerd) {
    TParserEngine e(OutputFormat::kHtml);
    const std::pair<const char*, bool> cases[] = {
        {"END;", true},   {"end.", true},     {"  begin", true}, {"Begin", true},     {"BEGIN", true},
        {"bEgIn", true},  {"begin\t", false}, {"if(", false},    {";", false},        {" ", false},
        {"", false},      {"abstract", false}, {"overload", false}, {"read", false},  {"b\xc9gin", false},
        {"initialization", true}, {"stringresource", true}, {"beginx", false}, {"begi", false},
        {"dispinterface", true}, {"resourcestring;", true},
    };
    for (const auto& [word, reserved] : cases) EXPECT_EQ(e.IsGereserveerd(word), reserved) << "'" << word << "'";
    std::string caller = "end;";
    e.IsGereserveerd(caller);
    EXPECT_EQ(caller, "end;") << "the caller's word is not changed";
}

}  // namespace
}  // namespace vornikel
