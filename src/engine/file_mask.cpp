/*
 * Splits a mask at its semicolons into trimmed patterns once, at construction, so that each name
 * is then only tried against the stored list until one pattern fits.
 */
#include "file_mask.h"

#include <algorithm>

namespace vornikel {

namespace {

// Glob match with "*" and "?"; on a mismatch after a star, the star takes one more character.
bool GlobMatch(std::string_view pat, std::string_view s) noexcept {
    std::size_t p = 0, i = 0, starP = std::string_view::npos, starI = 0;
    while (i < s.size()) {
        if (p < pat.size() && (pat[p] == '?' || LowerAscii(pat[p]) == LowerAscii(s[i]))) {
            ++p;
            ++i;
        } else if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starI = i;
        } else if (starP != std::string_view::npos) {
            // Only the latest star is retried: "*.pas" on "a.b.pas" fails at "b", then the star
            // grows to "a.b" and the rest fits.
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

}  // namespace

FileMask::FileMask(std::string_view mask) : text_(mask) {
    while (!mask.empty()) {
        const std::size_t semi = mask.find(';');
        std::string_view pat = mask.substr(0, semi);
        mask = semi == std::string_view::npos ? std::string_view{} : mask.substr(semi + 1);
        while (!pat.empty() && pat.front() == ' ') pat.remove_prefix(1);
        while (!pat.empty() && pat.back() == ' ') pat.remove_suffix(1);
        // Blank pieces, as in "*.pas;;", are dropped; a mask with nothing else leaves no patterns
        // and matches no name.
        if (pat.empty()) continue;
        // Kept as "*.*", the pattern would demand a dot and miss "Makefile".
        patterns_.emplace_back(pat == "*.*" ? "*" : pat);
    }
}

bool FileMask::Matches(std::string_view name) const noexcept {
    return std::any_of(patterns_.begin(), patterns_.end(), [&](const std::string& p) { return GlobMatch(p, name); });
}

}  // namespace vornikel
