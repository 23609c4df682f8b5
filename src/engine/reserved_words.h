// The reserved words of Pascal that come out bold, and the test the highlighter asks at every word end.
//
// The word list is fixed (83 words, lower case). Lookups go through a small index instead of walking the
// list: words are bucketed by length and, up to eight letters, packed into one integer, so a pending word
// is answered with one fold and a few integer compares.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornikel {

inline constexpr std::size_t kReservedWordCount = 83;

// The words in their fixed order.
const std::array<std::string_view, kReservedWordCount>& ReservedWords() noexcept;

// Trims a pending word in place: leading spaces; trailing spaces, full stops and semicolons.
void TrimWord(std::string& word);
// The same on a view, for the hot path; yields what TrimWord leaves.
std::string_view TrimmedWord(std::string_view word) noexcept;

class ReservedWordIndex {
public:
    ReservedWordIndex() = default;
    explicit ReservedWordIndex(const std::vector<std::string>& words);

    // True when `word` (already trimmed) equals an entry, ASCII letters folded, nothing else folded.
    bool Contains(std::string_view word) const noexcept;
    bool Empty() const noexcept { return count_ == 0; }

private:
    static constexpr std::size_t kMaxLen = 16;
    // Words of up to 8 bytes, packed little-endian into one integer, per length.
    std::array<std::vector<std::uint64_t>, 9> packed_;
    // Longer words, per length, lower case.
    std::array<std::vector<std::string>, kMaxLen + 1> longWords_;
    std::size_t count_ = 0;
};

}  // namespace vornikel
