// The RTF reader on small documents: one table per behaviour, then malformed input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "document_check.h"
#include "rtf_reader.h"

namespace vornikel::rtf {
namespace {

using namespace std::string_view_literals;

// The views do not own their bytes: a row with NUL bytes needs the sv suffix so its length is
// kept, and a row built from a std::string needs that string to outlive the table.
struct TextCase {
    const char* name;
    std::string_view rtf;
    std::string_view text;
};

// What a document's runs say, one "text|style" per run; the style lists only what differs from the
// defaults: b, i, #rrggbb, 'font', fsN.
std::vector<std::string> Describe(const Document& doc) {
    std::vector<std::string> out;
    for (const Run& r : doc.runs) {
        // The bar is written even for a run in the default style, which therefore reads as "a|".
        std::string s = r.text + "|";
        std::string style;
        const auto add = [&style](const std::string& part) { style += (style.empty() ? "" : " ") + part; };
        if (r.style.bold) add("b");
        if (r.style.italic) add("i");
        // Colour 0 stands for black and for no colour set, so an explicit black run shows no
        // colour here.
        if (r.style.color != 0) {
            char hex[16];
            // Padded to six lower-case digits: 0x0000FF is written as #0000ff and 0x001000 as
            // #001000.
            std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(r.style.color));
            add(hex);
        }
        if (!r.style.font.empty()) add("'" + r.style.font + "'");
        // Sizes are in half points, and 24 (12 pt) is the default left out; \fs18 gives "fs18".
        if (r.style.halfPoints != 24) add("fs" + std::to_string(r.style.halfPoints));
        out.push_back(s + style);
    }
    return out;
}

// Comparing with the empty string, rather than testing a flag, puts the number of the offending
// run and its broken property in the failure message.
void ExpectWellFormed(const Document& doc) { EXPECT_EQ(check::Problem(doc), ""); }

// Compares text only, so a wrong style passes here unless it breaks a general property. The checks
// do not abort, so a failing row leaves the rest of its table running.
void CheckText(const TextCase& c) {
    SCOPED_TRACE(c.name);
    const Document doc = Read(c.rtf);
    EXPECT_EQ(doc.PlainText(), c.text);
    ExpectWellFormed(doc);
}

// A control word swallows one space after it: in "a\b  b" the first space ends the word and the
// second is text. \bin3 likewise takes its space and then the bytes "x}y", whose brace closes
// nothing. The expected text after \x7f is split into two literals because a following b would be
// read as another hex digit of the escape.
TEST(RtfReaderText, ControlWordsAndSymbols) {
    const TextCase cases[] = {
        {"plain_text", "{\\rtf1 Hello, world}", "Hello, world"},
        {"one_delimiter_space_consumed", "{\\rtf1 a\\b  b}", "a b"},
        {"symbols_keep_following_space", "a\\{ b", "a{ b"},
        {"parameter_ends_at_non_digit", "\\fs18x", "x"},
        {"hyphen_without_digit_is_text", "\\b-x", "-x"},
        {"control_symbols", "a\\\\b\\{c\\}d\\~e\\-f\\_g", "a\\b{c}d\u00A0ef\u2011g"},
        {"par_line_tab", "a\\par b\\line c\\tab d", "a\nb\nc\td"},
        {"backslash_line_end_is_par", "a\\\nb\\\rc", "a\nb\nc"},
        {"raw_line_ends_ignored", "a\r\nb\rc\nd", "abcd"},
        {"unknown_words_skipped", "\\foo\\bar12 x\\pard\\ql y", "xy"},
        {"typographic_words", "\\lquote a\\rquote \\endash\\emdash\\bullet", "\u2018a\u2019\u2013\u2014\u2022"},
        {"control_bytes_dropped_tab_kept", "a\x01\x7f\0b\tc"sv,
         "a\x7f"
         "b\tc"},
        {"binary_data_not_text", "a\\bin3 x}yb", "ab"},
    };
    for (const auto& c : cases) CheckText(c);
}

// Hex escapes and raw bytes go through the same code page. Byte 0x80 becomes the euro sign under
// 1252, but U+0080 under 1251, which the reader does not know and takes as Latin-1.
TEST(RtfReaderText, CodePages) {
    const TextCase cases[] = {
        {"hex_default_is_1252", "\\'80\\'e9\\'9f\\'C9", "\u20AC\u00E9\u0178\u00C9"},
        {"raw_bytes_1252", "{\\rtf1\\ansi\\ansicpg1252 caf\xE9 \x80\x85}", "caf\u00E9 \u20AC\u2026"},
        {"undefined_1252_bytes_keep_c1", "\\'81\\'9d", "\u0081\u009D"},
        {"unknown_code_page_is_latin1", "\\ansicpg1251\\'80\\'e9\xFF", "\u0080\u00E9\u00FF"},
        {"one_hex_digit", "\\'4x", "x"},  // byte 4 is a control byte
        {"no_hex_digit", "a\\'zz", "azz"},
        {"two_digits_then_text", "\\'c9cole 1\\'e91", "\u00C9cole 1\u00E91"},  // a third hex digit is text
    };
    for (const auto& c : cases) CheckText(c);
}

TEST(RtfReaderText, UnicodeAndFallback) {
    const TextCase cases[] = {
        {"default_fallback_one", "\\u233?x", "\u00E9x"},
        {"negative_is_plus_65536", "\\u-3913?", "\uF0B7"},
        {"uc2_skips_two", "\\uc2\\u233 xyz", "\u00E9z"},
        {"uc0_skips_nothing", "\\uc0\\u233 x", "\u00E9x"},
        {"uc_scoped_to_group", "{\\uc2 \\u233 ab}\\u233 ab", "\u00E9\u00E9b"},
        {"hex_fallback_counts_one", "\\u8364\\'80x", "\u20ACx"},
        {"control_word_fallback_not_carried_out", "\\u233\\par x", "\u00E9x"},
        {"group_boundary_ends_fallback", "\\uc3\\u233 a{b}", "\u00E9b"},
        {"line_ends_not_counted", "\\u233\r\n?x", "\u00E9x"},
        {"surrogate_pair_joined", "\\u-10179?\\u-8704?", "\U0001F600"},
        {"lone_high_surrogate", "\\u55357?x", "\uFFFDx"},
        {"lone_low_surrogate", "\\u56832?x", "\uFFFDx"},
        {"high_surrogate_at_end", "x\\u55357?", "x\uFFFD"},
        {"nul_dropped", "\\u0?x", "x"},
    };
    for (const auto& c : cases) CheckText(c);
}

// Skipping a group still has to follow its syntax. In the \pict row the four bytes after \bin4 are
// braces; counted as group ends they would close the group too soon and let part of the picture
// through. The escaped brace in the ignorable group is no group end either.
TEST(RtfReaderText, SkippedDestinations) {
    const TextCase cases[] = {
        {"ignorable_destination", "a{\\*\\foo b{c}}d", "ad"},
        {"ignorable_with_escaped_brace", "a{\\*\\x \\} b}c", "ac"},
        {"info_stylesheet_header_footer",
         "a{\\info{\\title t}{\\author u}}{\\stylesheet{\\s0 Normal;}}{\\header h}{\\footer f}b", "ab"},
        {"pict_with_binary_braces", "a{\\pict\\bin4 }}{{ b}c", "ac"},
        {"field_result_kept", "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}", "shown"},
        {"tables_not_text", "{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x", "x"},
    };
    for (const auto& c : cases) CheckText(c);
}

// The runs are written in the notation of Describe.
struct StyleCase {
    const char* name;
    std::string_view rtf;
    std::vector<std::string> runs;
};

// Colour components are clamped to 0..255 and missing ones are 0: \red999\blue-4 gives #ff0000,
// and \green16 alone gives #001000. Colour and font numbers without a table entry fall back to the
// default, which is why \cf0, \cf9 and \cf-1 merge into the one run "azn".
TEST(RtfReaderStyle, CharacterFormatting) {
    // This colour table has no empty first entry, so \cf0 is its black and \cf1 its blue; in the
    // tables below that open with a semicolon, \cf1 is the first colour named.
    constexpr std::string_view kEngineHeader =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern Courier New;}}"
        "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\\deflang1043\\pard\\plain\\f0\\fs18\\cf0";
    // Kept in a named string because the table holds only a view of it. The doubled space after
    // \cf0 is one delimiter and one space of text, and the raw line end after \par adds nothing,
    // so the last run is a space and two line ends.
    const std::string engineDoc = std::string(kEngineHeader) +
                                  " \\plain\\f0\\fs18\\cf0\\b begin\\plain\\f0\\fs18\\cf0  x "
                                  "\\plain\\f0\\fs18\\cf1\\i \\{c\\}\\plain\\f0\\fs18\\cf0  \\par\r\n\\par }\r\n";
    const StyleCase cases[] = {
        {"bold_toggles", "a\\b b\\b0 c\\b1 d\\b2 e", {"a|", "b|b", "c|", "de|b"}},
        {"italic_toggles", "\\i a\\i0 b", {"a|i", "b|"}},
        {"group_restores", "a{\\b\\i b{\\b0 c}d}e", {"a|", "b|b i", "c|i", "d|b i", "e|"}},
        {"plain_resets",
         "{\\colortbl;\\red255\\green0\\blue0;}\\b\\i\\cf1\\fs30 x\\plain y",
         {"x|b i #ff0000 fs30", "y|"}},
        {"colour_table",
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 r\\cf2 b\\cf0 a\\cf9 z\\cf-1 n",
         {"r|#ff0000", "b|#0000ff", "azn|"}},
        {"colour_components_clamped_and_partial",
         "{\\colortbl;\\red999\\blue-4;\\green16;}\\cf1 a\\cf2 b",
         {"a|#ff0000", "b|#001000"}},
        {"font_table",
         "{\\fonttbl{\\f0\\fmodern Courier New;}{\\f1\\fswiss\\fcharset0 Arial;}}\\f1 a\\f0 b\\f7 c",
         {"a|'Arial'", "b|'Courier New'", "c|"}},
        {"font_table_without_groups", "{\\fonttbl\\f0 Times;\\f1 Symbol;}\\f1 x", {"x|'Symbol'"}},
        {"font_name_hex_and_panose",
         "{\\fonttbl{\\f0{\\*\\panose 0203}Caf\\'e9 Sans ;}}\\f0 x",
         {"x|'Caf\u00E9 Sans'"}},
        {"font_name_without_semicolon", "{\\fonttbl{\\f3 Mono}}\\f3 x", {"x|'Mono'"}},
        {"default_font", "{\\rtf1\\deff1{\\fonttbl{\\f0 A;}{\\f1 B;}}x\\f0 y\\plain z}", {"x|'B'", "y|'A'", "z|'B'"}},
        {"font_size", "\\fs18 a\\fs0 b\\fs99999 c", {"a|fs18", "b|", "c|fs3276"}},
        {"equal_styles_merged", "\\b a\\b0\\b b\\plain\\b c{d}", {"abcd|b"}},
        {"engine_document",
         engineDoc,
         {"begin|b 'Courier New' fs18", " x |'Courier New' fs18", "{c}|i #0000ff 'Courier New' fs18",
          " \n\n|'Courier New' fs18"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Document doc = Read(c.rtf);
        // Comparing whole lists also checks where runs begin and end, so equal neighbours left
        // unmerged would fail.
        EXPECT_EQ(Describe(doc), c.runs);
        ExpectWellFormed(doc);
    }
}

TEST(RtfReaderMalformed, ReadsWhatItCan) {
    // The y comes after the last closing brace and must be plain again, which shows that openings
    // and closings were counted alike, even at this depth.
    const std::string deep = std::string(100000, '{') + "\\b x" + std::string(100000, '}') + "y";
    const std::string deepUnclosed = std::string(200000, '{') + "x";
    const TextCase cases[] = {
        {"unclosed_groups", "{\\rtf1{\\b x", "x"},
        {"extra_closing_braces", "a}}}b", "ab"},
        {"lone_backslash_at_end", "a\\", "a"},
        {"hex_cut_off", "a\\'", "a"},
        {"control_word_cut_off", "a\\fs", "a"},
        {"parameter_cut_off", "a\\fs-", "a-"},
        {"huge_parameters", "\\fs99999999999999999999999 a\\u99999999999999 b\\cf-99999999999 c", "a\uFFFFc"},
        {"huge_fallback_count", "\\uc2147483647\\u65 xxxx}yy", "Ayy"},
        {"bin_past_the_end", "a\\bin999999999 bc", "a"},
        {"bin_negative", "a\\bin-5 b", "ab"},
        {"skipped_group_unclosed", "a{\\*\\x never closed", "a"},
        {"skip_destination_at_top_level", "a\\info b", "a"},
        {"deep_nesting", deep, "xy"},
        {"deep_nesting_unclosed", deepUnclosed, "x"},
        {"nul_and_junk", "\0\0\x01\x02{\x03\\\0x}"sv, "x"},
    };
    for (const auto& c : cases) CheckText(c);

    // Past the nesting bound groups are read flat, yet closing them all still restores the outer style.
    const Document doc = Read(deep);
    // Stops the test here on a wrong count, since the next lines index both runs.
    ASSERT_EQ(doc.runs.size(), 2u);
    EXPECT_TRUE(doc.runs[0].style.bold);
    EXPECT_FALSE(doc.runs[1].style.bold);
}

TEST(RtfReaderMalformed, EveryByteValueEverywhere) {
    // Each byte value after each kind of lead-in, so cut-off words, symbols and escapes meet all bytes.
    const std::string_view leadIns[] = {"",          "\\",         "\\'",     "\\'4", "\\u",         "\\u-",
                                        "\\b",       "\\fs1",      "\\bin1 ", "{\\*", "{\\fonttbl ", "{\\colortbl ",
                                        "\\u55357 ", "\\uc5\\u65 "};
    for (const auto lead : leadIns) {
        // An int counter, because an unsigned char would wrap from 255 to 0 and never end the
        // loop.
        for (int b = 0; b < 256; ++b) {
            std::string doc(lead);
            doc += static_cast<char>(b);
            // The z gives an unfinished construct something to run into. The resulting text
            // depends on the byte, so only the general properties are checked, over 14 lead-ins
            // times 256 bytes, or 3,584 documents.
            doc += "z";
            const Document d = Read(doc);
            SCOPED_TRACE(std::string(lead) + " byte " + std::to_string(b));
            ExpectWellFormed(d);
        }
    }
}

}  // namespace
}  // namespace vornikel::rtf
