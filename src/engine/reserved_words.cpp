#include "reserved_words.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>

namespace vornikel {

namespace {
// A table laid out for reading.
// clang-format off
constexpr std::array<std::string_view, kReservedWordCount> kWords{
    "and",       "array",         "as",        "asm",          "assembler",      "automated",
    "begin",     "case",          "cdecl",     "class",        "const",          "constructor",
    "default",   "destructor",    "dispinterface", "div",      "do",             "downto",
    "dynamic",   "else",          "end",       "except",       "export",         "exports",
    "far",       "file",          "finalization", "finally",   "for",            "forward",
    "function",  "goto",          "if",        "implementation", "in",           "inherited",
    "initialization", "inline",   "interface", "is",           "label",          "library",
    "message",   "mod",           "near",      "nil",          "not",            "object",
    "of",        "or",            "out",       "override",     "packed",         "private",
    "procedure", "program",       "property",  "protected",    "public",         "published",
    "raise",     "record",        "repeat",    "resourcestring", "set",          "shl",
    "shr",       "stdcall",       "string",    "stringresource", "then",         "threadvar",
    "to",        "try",           "type",      "unit",         "until",          "uses",
    "var",       "virtual",       "while",     "with",         "xor"};
// clang-format on
constexpr auto kLength = [](std::string_view w) { return w.size(); };
static_assert(std::ranges::max(kWords, {}, kLength).size() == kLongestReservedWord);
static_assert(std::ranges::min(kWords, {}, kLength).size() == kShortestReservedWord);
}  // namespace

const std::array<std::string_view, kReservedWordCount>& ReservedWords() noexcept { return kWords; }

namespace {

// Folds ASCII letters to lower case; reports false for any byte that is not a letter, since every
// reserved word consists of letters only and such a word can be rejected at once.
inline bool FoldLetters(std::string_view w, char* out) noexcept {
    for (std::size_t i = 0; i < w.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(w[i]) | 0x20u;
        if (c < 'a' || c > 'z') return false;
        out[i] = static_cast<char>(c);
    }
    return true;
}

}  // namespace

std::optional<ReservedWordIndex::Key> ReservedWordIndex::KeyOf(std::string_view w) noexcept {
    char folded[kMaxLen] = {};
    if (!FoldLetters(w, folded)) return std::nullopt;
    Key key;
    std::memcpy(&key.low, folded, 8);
    std::memcpy(&key.high, folded + 8, 8);
    return key;
}

std::string_view TrimmedWord(std::string_view w) noexcept {
    while (w.size() > 1 && w.front() == ' ') w.remove_prefix(1);
    if (w == " ") return {};
    while (w.size() > 1 && IsTrimmedDelimiter(static_cast<unsigned char>(w.back()))) w.remove_suffix(1);
    if (w.size() == 1 && IsTrimmedDelimiter(static_cast<unsigned char>(w.front()))) return {};
    return w;
}

void TrimWord(std::string& word) {
    const std::string_view t = TrimmedWord(word);
    const auto start = static_cast<std::size_t>(t.data() - word.data());
    word = t.empty() ? std::string() : word.substr(start, t.size());
}

ReservedWordIndex::ReservedWordIndex(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        if (w.empty() || w.size() > kMaxLen) continue;
        const std::optional<Key> key = KeyOf(w);
        if (!key || std::find(entries_.begin(), entries_.end(), *key) != entries_.end()) continue;
        entries_.push_back(*key);
        firstLetters_[w.size()] |= 1u << ((static_cast<unsigned char>(w[0]) | 0x20u) - 'a');
    }
    // The slots hold entry numbers in a byte, and the search below needs room to spare.
    if (entries_.size() > 129) throw std::invalid_argument("too many reserved words for the index");
    // Try multipliers until every entry has a slot of its own: with about 80 words in 1,024 slots, one
    // try in thirty succeeds, and the sequence is fixed, so the table is the same every time.
    std::mt19937_64 random(20261215);
    for (;;) {
        mulLow_ = random() | 1u;
        mulHigh_ = random() | 1u;
        slots_.fill(0);
        bool clash = false;
        for (std::size_t k = 1; k < entries_.size() && !clash; ++k) {
            std::uint8_t& slot = slots_[Slot(entries_[k])];
            clash = slot != 0;
            slot = static_cast<std::uint8_t>(k);
        }
        if (!clash) break;
    }
}

bool ReservedWordIndex::Lookup(std::string_view w) const noexcept {
    const std::optional<Key> key = KeyOf(w);
    return key && ContainsKey(key->low, key->high);
}

}  // namespace vornikel
