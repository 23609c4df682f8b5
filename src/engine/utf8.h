// What UTF-8 allows, for the reader's encoding test and for the RTF writer's Unicode escapes alike: a
// lead byte says how many continuation bytes follow and in which range the first of them lies, which
// rules out overlong forms, surrogates and anything past U+10FFFF; the later ones lie in 0x80-0xBF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornikel::utf8 {

struct Lead {
    std::size_t more = 0;                // continuation bytes after the lead byte; 0: no lead byte (ASCII or invalid)
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the first continuation byte
    std::uint32_t bits = 0;              // the lead byte's share of the code point
};

constexpr Lead LeadOf(unsigned char c) noexcept {
    if (c >= 0xC2 && c <= 0xDF) return {1, 0x80, 0xBF, c & 0x1Fu};
    if (c >= 0xE0 && c <= 0xEF) {
        return {2, static_cast<unsigned char>(c == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(c == 0xED ? 0x9F : 0xBF), c & 0x0Fu};
    }
    if (c >= 0xF0 && c <= 0xF4) {
        return {3, static_cast<unsigned char>(c == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(c == 0xF4 ? 0x8F : 0xBF), c & 0x07u};
    }
    return {};
}

// The length of the valid sequence that starts at s[i], with its code point in `cp`; 0 when there is
// none (an ASCII byte included).
constexpr std::size_t SequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp) noexcept {
    const Lead lead = LeadOf(static_cast<unsigned char>(s[i]));
    if (lead.more == 0 || lead.more >= s.size() - i) return 0;
    cp = lead.bits;
    unsigned char lo = lead.lo, hi = lead.hi;
    for (std::size_t k = 1; k <= lead.more; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if (d < lo || d > hi) return 0;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (d & 0x3Fu);
    }
    return lead.more + 1;
}

}  // namespace vornikel::utf8
