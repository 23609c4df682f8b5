#include "reserved_words.h"

#include <algorithm>
#include <cstring>

namespace vornikel {

const std::array<std::string_view, kReservedWordCount>& ReservedWords() noexcept {
    static constexpr std::array<std::string_view, kReservedWordCount> kWords{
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
    return kWords;
}

namespace {

constexpr bool IsTrailingTrim(char c) noexcept { return c == ' ' || c == '.' || c == ';'; }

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

inline std::uint64_t Pack(const char* s, std::size_t n) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, s, n);
    return v;
}

}  // namespace

std::string_view TrimmedWord(std::string_view w) noexcept {
    while (w.size() > 1 && w.front() == ' ') w.remove_prefix(1);
    if (w == " ") return {};
    while (w.size() > 1 && IsTrailingTrim(w.back())) w.remove_suffix(1);
    if (w.size() == 1 && IsTrailingTrim(w.front())) return {};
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
        char folded[kMaxLen];
        if (!FoldLetters(w, folded)) continue;
        if (w.size() <= 8) {
            packed_[w.size()].push_back(Pack(folded, w.size()));
        } else {
            longWords_[w.size()].emplace_back(folded, w.size());
        }
        firstLetters_[w.size()] |= 1u << (folded[0] - 'a');
        ++count_;
    }
    for (auto& bucket : packed_) std::sort(bucket.begin(), bucket.end());
}

bool ReservedWordIndex::Lookup(std::string_view w) const noexcept {
    const std::size_t n = w.size();
    char folded[kMaxLen];
    if (!FoldLetters(w, folded)) return false;
    if (n <= 8) {
        const auto& bucket = packed_[n];
        return std::binary_search(bucket.begin(), bucket.end(), Pack(folded, n));
    }
    for (const std::string& entry : longWords_[n]) {
        if (std::memcmp(entry.data(), folded, n) == 0) return true;
    }
    return false;
}

}  // namespace vornikel
