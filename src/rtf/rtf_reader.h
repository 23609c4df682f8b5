// A small RTF reader: turns an RTF document into styled runs of text, for the window's preview and for
// tests that read our own documents back. It knows groups, control words with parameters, \'hh, \uN with
// \ucN, \par, \line, \tab, the font and colour tables, and character formatting (bold, italic, colour,
// font, size); everything else, including unknown control words and \* destinations, is skipped.
// Malformed input never crashes or hangs it: the work is linear in the input and the group nesting it
// follows is bounded. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornikel::rtf {

struct CharStyle {
    bool bold = false;
    bool italic = false;
    std::uint32_t color = 0;  // 0xRRGGBB; 0 (black) when the colour is the automatic one
    std::string font;         // font name from the font table, empty if unknown
    int halfPoints = 24;      // \fsN; 24 (12 pt) is RTF's default

    friend bool operator==(const CharStyle&, const CharStyle&) = default;
};

// A run of text in one style. Text is UTF-8; a paragraph end (\par) and a line break (\line) are "\n",
// a tab "\t". Adjacent runs always differ in style.
struct Run {
    std::string text;
    CharStyle style;
};

struct Document {
    std::vector<Run> runs;
    // The text of all runs joined.
    std::string PlainText() const;
};

// Reads `rtf`; never throws for malformed input (it reads what it can).
Document Read(std::string_view rtf);

}  // namespace vornikel::rtf
