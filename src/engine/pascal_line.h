// The Pascal scanner's view of one line: the byte classes and the look-ahead that both the lexer
// (pascal_scanner.cpp) and the declaration context (pascal_context.h) ask about the line they stand in.
// Everything is inline: these are the scanner's most frequent questions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pascal_words.h"

namespace vornikel::pascal {

// Byte classes of the lexer's main loop.
enum ByteClass : std::uint8_t { kPlainByte, kSpace, kIdentStart, kDigit, kPunct };
inline constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80)
            t[c] = kIdentStart;
        else if (c >= '0' && c <= '9')
            t[c] = kDigit;
        else if (c == ' ' || c == '\t')
            t[c] = kSpace;
    }
    for (const char c : std::string_view("{(/'#$%&;:=.,)[]<>+-*@^")) t[static_cast<unsigned char>(c)] = kPunct;
    return t;
}();
// One table for the bytes that go on an identifier: the scanner's most frequent question.
inline constexpr std::array<bool, 256> kIdentChar = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = kClass[c] == kIdentStart || kClass[c] == kDigit;
    return t;
}();
constexpr bool IsIdentChar(unsigned char c) noexcept { return kIdentChar[c]; }
constexpr bool IsDigit(unsigned char c) noexcept { return static_cast<unsigned>(c - '0') < 10u; }
constexpr bool IsHexDigit(unsigned char c) noexcept {
    return IsDigit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 6u;
}

// The line being scanned, and what stands at a place in it.
class LineText {
public:
    explicit LineText(std::string_view line) noexcept : s_(line), n_(line.size()) {}

    unsigned char At(std::size_t j) const noexcept { return j < n_ ? static_cast<unsigned char>(s_[j]) : 0; }
    std::size_t SkipSpace(std::size_t j) const noexcept {
        while (j < n_ && kClass[static_cast<unsigned char>(s_[j])] == kSpace) ++j;
        return j;
    }
    std::size_t WordEnd(std::size_t j) const noexcept {
        while (j < n_ && IsIdentChar(static_cast<unsigned char>(s_[j]))) ++j;
        return j;
    }
    // The word that starts at the first non-blank byte from j, on this line.
    WordInfo NextWord(std::size_t j) const noexcept {
        j = SkipSpace(j);
        if (j >= n_ || kClass[static_cast<unsigned char>(s_[j])] != kIdentStart) return {};
        return LookUpWord(s_, j, WordEnd(j));
    }
    unsigned char NextByte(std::size_t j) const noexcept { return At(SkipSpace(j)); }

protected:
    std::string_view s_;
    std::size_t n_;
};

}  // namespace vornikel::pascal
