// The highlighter against a plain model of the same rules, written for clarity rather than speed:
// a pending-word buffer of escaped bytes, the word trimmed and compared with every table entry. Random
// lines built from the characters that matter must come out identical in every format.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line_highlighter.h"
#include "parser_engine.h"
#include "reserved_words.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

class Model {
public:
    bool rtf = false;
    bool utf8 = false;
    bool inString = false, inLine = false, inBrace = false, inStar = false;

    std::string Line(const std::string& s) {
        const auto& f = markup::ForDocument({.format = test::FormatOf(rtf)}, utf8);
        inLine = inString = false;
        std::string line, word;
        const std::size_t n = s.size();
        const auto anyFlag = [&] { return inString || inLine || inBrace || inStar; };
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == '\'' && !inLine && !inBrace && !inStar) inString = !inString;
            const bool opensBlock = !anyFlag() && (c == '{' || (c == '(' && i + 1 < n && s[i + 1] == '*'));
            const bool opensLine = !anyFlag() && c == '/' && i + 1 < n && s[i + 1] == '/';
            if (opensBlock || opensLine) {
                if (opensBlock) (c == '{' ? inBrace : inStar) = true;
                if (opensLine) inLine = true;
                if (Reserved(word)) word = std::string(f.boldOn) + word + std::string(f.boldOff);
                line += word;
                line += f.commOn;
                word.clear();
            }
            if (!rtf) {
                word += c == '<'   ? "&lt;"
                        : c == '>' ? "&gt;"
                        : c == '&' ? "&amp;"
                                   : std::string(1, static_cast<char>(c));
            } else if (utf8 && c >= 0x80) {
                word += Utf8Escape(s, i);
            } else {
                if (c == '\\' || c == '{' || c == '}') word += '\\';
                word += static_cast<char>(c);
            }
            if (TParserEngine::IsSpace(c) || i + 1 == n) {
                if (!anyFlag() && Reserved(word)) word = std::string(f.boldOn) + word + std::string(f.boldOff);
                line += word;
                word.clear();
            }
            if (!inString && ((inBrace && c == '}') || (inStar && c == ')' && i > 0 && s[i - 1] == '*'))) {
                line += f.commOff;
                inBrace = inStar = false;
            }
        }
        if (inLine) {
            inLine = false;
            line += f.commOff;
        }
        return line;
    }

private:
    static bool Reserved(std::string word) {
        TrimWord(word);
        for (const std::string_view entry : ReservedWords()) {
            if (entry.size() != word.size()) continue;
            bool same = true;
            for (std::size_t k = 0; k < word.size() && same; ++k) {
                char w = word[k];
                if (w >= 'A' && w <= 'Z') w = static_cast<char>(w + 32);
                same = w == entry[k];
            }
            if (same) return true;
        }
        return false;
    }

    // A valid UTF-8 sequence becomes \uN? (two of them beyond U+FFFF); any other byte \'hh.
    static std::string Utf8Escape(const std::string& s, std::size_t& i) {
        const auto u = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
        const unsigned char c = u(0);
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::uint32_t cp = c & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
        bool valid = c >= 0xC2 && c <= 0xF4 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            valid = (u(k) & 0xC0) == 0x80;
            cp = (cp << 6) | (u(k) & 0x3Fu);
        }
        const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= minimum[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!valid) {
            static const char* hex = "0123456789abcdef";
            return std::string("\\'") + hex[c >> 4] + hex[c & 15];
        }
        i += len - 1;
        const auto esc = [](std::uint32_t unit) {
            return "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit))) + "?";
        };
        if (cp < 0x10000) return esc(cp);
        cp -= 0x10000;
        return esc(0xD800 + (cp >> 10)) + esc(0xDC00 + (cp & 0x3FF));
    }
};

// Runs with the wide vectors where the processor has them, and with the baseline code.
class ReferenceModel : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !kWideAvailable) GTEST_SKIP() << "the processor has no AVX2";
        detail::UseWideVectors() = GetParam();
    }
    void TearDown() override { detail::UseWideVectors() = kWideAvailable; }
    static inline const bool kWideAvailable = detail::UseWideVectors();
};

// Random lines of 0 to `most` pieces through ParseString, each against the model, in every format; with
// `anyStart`, each line starts in one of the states a line may start in (in a brace or star comment, or
// neither) rather than in the state the line before left.
void RandomLinesMatch(const std::vector<std::string>& pieces, std::size_t most, unsigned seed, bool anyStart) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1), len(0, most), state(0, 2);
    for (const auto& [rtf, utf8] : {std::pair{false, false}, {true, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(std::string(rtf ? "rtf" : "html") + (utf8 ? " utf8" : ""));
        TParserEngine engine({.format = test::FormatOf(rtf)});
        engine.Utf8Source = utf8;
        Model model{rtf, utf8};
        std::string out;
        for (int n = 0; n < 20000; ++n) {
            std::string line;
            for (std::size_t k = len(rng); k > 0; --k) line += pieces[piece(rng)];
            if (anyStart) {
                const std::size_t s = state(rng);
                engine.InBraceComment = model.inBrace = s == 1;
                engine.InStarComment = model.inStar = s == 2;
            }
            engine.ParseString(line, out);
            ASSERT_EQ(out, model.Line(line)) << "line " << n << ": " << testing::PrintToString(line);
            ASSERT_EQ(engine.InBraceComment, model.inBrace);
            ASSERT_EQ(engine.InStarComment, model.inStar);
            ASSERT_EQ(engine.InString, model.inString);
            ASSERT_FALSE(engine.InLineComment);
        }
    }
}

TEST_P(ReferenceModel, RandomLinesMatchInEveryFormat) {
    // A table laid out for reading.
    // clang-format off
    const std::vector<std::string> kPieces = {
        "begin", "END", "end;", "end.", "x.", "of;", " ", "  ", "\t", "{", "}", "(*", "*)", "(", ")", "*",
        "//", "/", "'", "x", "If", "<", ">", "&", "\\", ";", ".", "[", "]", ",", ":=", "\xe9", "\xc3\xa9",
        "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x80", "\xbf", "\xe0", "\xed", "\xf4\x90", "1", "procedure", "\x1a", "do", "nil", "\xc3"};
    // clang-format on
    RandomLinesMatch(kPieces, 100, 42, false);
}

// Lines where every byte writes as much as it can: short reserved words, comments opened and closed,
// escapes and characters beyond U+FFFF. The output must stay within the room the highlighter makes
// (the sanitizer run checks every store) and still match the model.
TEST_P(ReferenceModel, DenseMarkupMatches) {
    static const char* const kPieces[] = {
        "do{", "}", "{}", "do;", "do ",  "(*)", "(*", "*)", "of.", "//", "\xf0\x9f\x98\x80",
        "'",   "<", "&",  "\\",  "\xff", "if"};
    std::mt19937 rng(4);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1), len(0, 300);
    for (const auto& [rtf, utf8] : {std::pair{false, false}, {true, false}, {true, true}}) {
        Model model{rtf, utf8};
        std::string out;
        for (int n = 0; n < 3000; ++n) {
            std::string line;
            for (std::size_t k = len(rng); k > 0; --k) line += kPieces[piece(rng)];
            // A new engine each time: its line buffer has no room to spare beyond what it asks for.
            TParserEngine engine({.format = test::FormatOf(rtf)});
            engine.Utf8Source = utf8;
            engine.InBraceComment = model.inBrace;
            engine.InStarComment = model.inStar;
            engine.ParseString(line, out);
            ASSERT_EQ(out, model.Line(line)) << "line " << n << ": " << testing::PrintToString(line);
        }
    }
}

// Short lines, most of them one window with no comment, string or escaped byte: ParseString's quick way,
// which must agree with the model where it takes them and hand the rest on. Words end at the line's end,
// at a window's last bytes and before.
TEST_P(ReferenceModel, ShortLinesMatch) {
    const std::vector<std::string> kPieces = {
        "begin", "End", "end;", "end.", "of.", "do", "x", "iF", " ", ";", ".",  ",",
        "1",     "_",   "[",    ":=",   "(",   ")",  "*", "/",  "'", "}", "*)", "\t"};
    RandomLinesMatch(kPieces, 16, 11, true);
}

// Whole documents: the model's lines, each with its line end, between the document's start and end. The
// engine finds the lines' ends as it highlights, in stretches of lines (a window of the highlighter may hold
// many lines, a CR LF may lie across two windows), so block comments carry from line to line within a
// stretch and across, and a byte 26 ends the document where it stands, as the reader's lines end there.
// The sources are 8-bit, UTF-8 (no lone \xe9), or dense: every line as much markup as it can have, which
// must stay within the room the highlighter makes (the sanitizer run checks every store).
TEST_P(ReferenceModel, DocumentsAreTheModelsLines) {
    const std::vector<std::vector<std::string>> kPieceSets = {
        {"begin", " ",  "end", "{",    "}",        "(*", "*)",   "//", "'",  "x",   "<",
         "&",     "\\", ";",   "\xe9", "\xc3\xa9", "do", "\r\n", "\n", "\r", "\n\n"},
        {"begin", " ", "end", "{", "}", "(*", "*)", "//", "'", "x", "<", "\\", ";", "\xc3\xa9", "\xf0\x9f\x98\x80",
         "do", "\r\n", "\n", "\r"},
        {"do\n", "//\n", "\n", "do{\n", "}\n", "(*\r\n", "*)\r", "'\n", "<\n", "\\\n", "\xf0\x9f\x98\x80\n", "if"}};
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> len(0, 3000);
    for (const auto& pieces : kPieceSets) {
        std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
        for (const bool rtf : {false, true}) {
            TParserEngine engine({.format = test::FormatOf(rtf)});
            for (int n = 0; n < 60; ++n) {
                std::string source;
                for (std::size_t k = len(rng); k > 0; --k) source += pieces[piece(rng)];
                if (n % 4 == 3) {
                    const auto at = std::uniform_int_distribution<std::size_t>(0, source.size())(rng);
                    source.insert(source.begin() + static_cast<std::ptrdiff_t>(at), '\x1a');
                }
                SourceReader reader = SourceReader::FromMemory(source);
                Model model{rtf, reader.Utf8()};
                const auto& f = markup::ForDocument({.format = test::FormatOf(rtf)}, reader.Utf8());
                std::string expected(f.textStart);
                if (rtf) expected += ' ';
                std::string_view line;
                while (reader.NextLine(line))
                    expected += model.Line(std::string(line)) + std::string(f.newLine) + "\r\n";
                if (model.inBrace || model.inStar) expected += f.commOff;
                expected += std::string(f.textStop) + "\r\n";
                ASSERT_EQ(engine.ConvertText(source), expected)
                    << (rtf ? "rtf " : "html ") << testing::PrintToString(source);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, ReferenceModel, testing::Bool(),
                         [](const auto& p) { return p.param ? "Wide" : "Baseline"; });

}  // namespace
}  // namespace vornikel
