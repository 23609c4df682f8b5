// The source's characters, for the formats that write them as characters rather than bytes (the
// terminal's and LaTeX, both in UTF-8): a UTF-8 source's sequences as they are, an 8-bit source's bytes
// read as Windows-1252, and the places a tab stop counts from.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "utf8.h"

namespace vornikel::characters {

// A tab reaches the next multiple of this column, as a terminal shows it.
inline constexpr std::size_t kTabWidth = 8;

// Windows-1252's characters for 0x80-0x9F; 0 where the code page has none.
inline constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character at s[i], a byte from 0x80 up: its code point and its length in bytes. `cp` is 0 where
// the bytes are no character (an invalid UTF-8 sequence, an unassigned Windows-1252 byte): then the
// length is 1 and the byte stands for itself.
struct Character {
    std::uint32_t cp;
    std::size_t length;
};
inline Character HighCharacterAt(std::string_view s, std::size_t i, bool utf8) noexcept {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!utf8) return {c >= 0xA0 ? std::uint32_t{c} : std::uint32_t{kWindows1252High[c - 0x80u]}, 1};
    std::uint32_t cp = 0;
    const std::size_t length = utf8::SequenceAt(s, i, cp);
    return length == 0 ? Character{0, 1} : Character{cp, length};
}

// The columns a terminal gives a character: 2 for the wide East Asian ones and emoji, 0 for combining
// marks, else 1. Ranges, not the whole Unicode table: enough to keep tab stops where a terminal puts them
// in the text sources hold.
constexpr std::size_t ColumnsOf(std::uint32_t cp) noexcept {
    if (cp >= 0x0300 && cp <= 0x036F) return 0;
    constexpr std::uint32_t kWide[][2] = {{0x1100, 0x115F},   {0x2E80, 0x303E},  {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                                          {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},  {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                                          {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},  {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
                                          {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
    for (const auto& range : kWide) {
        if (cp >= range[0] && cp <= range[1]) return 2;
    }
    return 1;
}

// Writes `cp` as UTF-8 at `out`; returns the bytes written (1 to 4).
inline std::size_t PutUtf8(std::uint32_t cp, char* out) noexcept {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Where the first byte of `s` from `i` on stands that is no printable ASCII (below 0x20, or 0x7f and
// up), or s.size(): eight bytes at a time. A borrow or carry between bytes only starts at such a byte,
// so the lowest one found is true. Byte by byte, the terminal's writer spent half its time here.
inline std::size_t NextUnprintable(std::string_view s, std::size_t i) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    static_assert(std::endian::native == std::endian::little, "the first byte is taken as the lowest");
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, s.data() + i, 8);
        if (const std::uint64_t found = (((x - 0x20 * kOnes) & ~x) | x | (x + kOnes)) & kHigh; found != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (i < s.size() && static_cast<unsigned char>(s[i] - 0x20) < 0x5f) ++i;
    return i;
}

// Walks `s`: the stretches of bytes before each byte that `next(s, i)` finds (the first at i or after
// it that needs more than a copy) go to `plain` whole, and at that byte `special(i)` writes what stands
// there and returns where the text goes on. Copying clean stretches in one go, as fmt's escaping does,
// keeps the common bytes out of the per-byte path.
template <class Next, class Plain, class Special>
void Walk(std::string_view s, Next next, Plain plain, Special special) {
    std::size_t from = 0;
    for (std::size_t i = next(s, 0); i < s.size(); i = next(s, i)) {
        if (i > from) plain(s.substr(from, i - from));
        i = special(i);
        from = i;
    }
    if (from < s.size()) plain(s.substr(from));
}

// "^[" for ESC, "^?" for DEL: a control byte (below 0x20, or 0x7f) as a terminal's caret notation shows it.
constexpr char CaretLetter(unsigned char c) noexcept { return static_cast<char>(c ^ 0x40); }

// "\x9b": a byte shown by its value where it cannot be shown as a character.
inline std::size_t PutHexByte(unsigned char c, char* out) noexcept {
    static constexpr char kHex[] = "0123456789abcdef";
    out[0] = '\\';
    out[1] = 'x';
    out[2] = kHex[c >> 4];
    out[3] = kHex[c & 15];
    return 4;
}

}  // namespace vornikel::characters
