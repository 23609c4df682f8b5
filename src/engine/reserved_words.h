// The reserved words of Pascal that come out bold, and the test the highlighter asks at every word end.
//
// The word list is fixed (83 words, lower case). Lookups go through a small index instead of walking the
// list: a word's letters, folded and packed into two integers, hash without collisions into a table
// chosen when the index is built, so a pending word is answered with one fold and one compare.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornikel {

inline constexpr std::size_t kReservedWordCount = 83;
// The lengths of the longest ("implementation") and shortest ("as") words: the highlighter's fixed-size
// copies and its room per byte depend on them.
inline constexpr std::size_t kLongestReservedWord = 14;
inline constexpr std::size_t kShortestReservedWord = 2;

// The words in their fixed order.
const std::array<std::string_view, kReservedWordCount>& ReservedWords() noexcept;

// The delimiters TrimWord removes from a word's end: a reserved word that ends in one of them comes out
// bold together with it. The highlighter's byte classes are built from this rule.
constexpr bool IsTrimmedDelimiter(unsigned char c) noexcept { return c == ' ' || c == '.' || c == ';'; }

// Trims a pending word in place: leading spaces; trailing spaces, full stops and semicolons.
void TrimWord(std::string& word);
// The same on a view, without a copy: what TrimWord leaves of `word`.
std::string_view TrimmedWord(std::string_view word) noexcept;

class ReservedWordIndex {
public:
    ReservedWordIndex() = default;
    explicit ReservedWordIndex(const std::vector<std::string>& words);

    // True when `word` (already trimmed) equals an entry, ASCII letters folded, nothing else folded.
    // Most words of a source are rejected here by their length and first letter alone.
    bool Contains(std::string_view word) const noexcept {
        if (word.size() - 1 >= kMaxLen) return false;  // also the empty word
        const unsigned first = (static_cast<unsigned char>(word[0]) | 0x20u) - 'a';
        if (first >= 26 || !((firstLetters_[word.size()] >> first) & 1u)) return false;
        return Lookup(word);
    }

    // The same for a word of letters given as its key: the letters in lower case, little-endian, letters
    // 1-8 in `low` and 9-16 in `high`, zero after the word's end. Answers without a branch.
    bool ContainsKey(std::uint64_t low, std::uint64_t high) const noexcept { return Probe().ContainsKey(low, high); }

    struct Key {
        std::uint64_t low = 0, high = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // What ContainsKey reads, held by value: a loop that writes through char pointers keeps it in
    // registers, where the index's own fields would be read again after every store.
    struct KeyProbe {
        std::uint64_t mulLow, mulHigh;
        const std::uint8_t* slots;
        const Key* entries;
        std::size_t SlotOf(std::uint64_t low, std::uint64_t high) const noexcept {
            return static_cast<std::size_t>((low * mulLow ^ high * mulHigh) >> (64 - kSlotBits));
        }
        bool ContainsKey(std::uint64_t low, std::uint64_t high) const noexcept {
            const Key& entry = entries[slots[SlotOf(low, high)]];
            return ((entry.low ^ low) | (entry.high ^ high)) == 0;
        }
    };
    KeyProbe Probe() const noexcept { return {mulLow_, mulHigh_, slots_.data(), entries_.data()}; }

    static constexpr std::size_t kMaxLen = 16;

private:
    bool Lookup(std::string_view word) const noexcept;

    static constexpr int kSlotBits = 10;
    // A word's key: its letters folded and packed (up to kMaxLen of them); none when it holds another byte.
    static std::optional<Key> KeyOf(std::string_view word) noexcept;
    std::size_t Slot(const Key& k) const noexcept { return Probe().SlotOf(k.low, k.high); }

    // Per length, a bit for each first letter that some entry of that length has.
    std::array<std::uint32_t, kMaxLen + 1> firstLetters_{};
    std::uint64_t mulLow_ = 0, mulHigh_ = 0;             // the hash, free of collisions for these words
    std::array<std::uint8_t, 1u << kSlotBits> slots_{};  // entry number, or 0 for none
    // Entry 0 is a key no word has (letters are never 0xff), so that an empty slot needs no test.
    std::vector<Key> entries_{Key{~std::uint64_t{0}, ~std::uint64_t{0}}};
};

}  // namespace vornikel
