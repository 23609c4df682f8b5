// How the highlighter sees single bytes, one at a time and 64 at a time.
//
// Most bytes of a source only join a word or end one. The highlighter classifies a window of up to 64
// bytes at once into bit masks and handles such stretches with bit operations; only the few bytes that
// can change its state or that the format escapes ("other" bytes) take the byte-by-byte path. The
// masks must agree with the tables exactly, which the engine's tests check for every byte value.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornikel::detail {

// The output formats, as far as bytes are concerned: RTF of a UTF-8 source also escapes every byte
// from 0x80 up.
enum Mode { kHtml, kRtf, kRtfUtf8, kModes };

// The bytes that end a word.
inline constexpr std::string_view kDelimiters{"\t\n\r\x1a ()./;[\\]{}", 15};

inline constexpr std::array<bool, 256> kIsDelimiter = [] {
    std::array<bool, 256> t{};
    for (const char c : kDelimiters) t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// Plain bytes only join the pending word; a simple delimiter ends it and changes no state; every other
// byte (comment and string characters, bytes the format escapes) takes the full path.
enum ByteClass : unsigned char { kPlain, kSimpleDelimiter, kOther };

inline constexpr std::array<std::array<ByteClass, 256>, kModes> kClasses = [] {
    std::array<std::array<ByteClass, 256>, kModes> t{};
    for (auto& row : t) {
        for (const char c : kDelimiters) row[static_cast<unsigned char>(c)] = kSimpleDelimiter;
        for (const char c : std::string_view("'{}()/\\")) row[static_cast<unsigned char>(c)] = kOther;
    }
    for (const char c : std::string_view("<>&")) t[kHtml][static_cast<unsigned char>(c)] = kOther;
    t[kHtml]['\\'] = kSimpleDelimiter;  // escaped in RTF only
    for (int c = 0x80; c < 0x100; ++c) t[kRtfUtf8][c] = kOther;
    return t;
}();

constexpr bool IsAsciiLetter(unsigned char c) noexcept { return static_cast<unsigned char>((c | 0x20u) - 'a') < 26; }

// The delimiters that TrimWord removes from a word's end.
constexpr bool IsTrimmedDelimiter(unsigned char c) noexcept { return c == ' ' || c == '.' || c == ';'; }

// Bit k of each mask describes byte k of a window.
struct WindowMasks {
    std::uint64_t letter = 0;  // A-Z and a-z
    std::uint64_t trim = 0;    // the delimiters TrimWord removes
    std::uint64_t other = 0;   // kOther in the mode
};

// The masks of the 64 bytes at `p`, byte by byte from the tables: the reference, and the fallback where
// there are no vector instructions.
template <Mode mode>
WindowMasks ClassifyBytes(const char* p) noexcept {
    WindowMasks m;
    for (unsigned k = 0; k < 64; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        m.letter |= std::uint64_t{IsAsciiLetter(c)} << k;
        m.trim |= std::uint64_t{IsTrimmedDelimiter(c)} << k;
        m.other |= std::uint64_t{kClasses[mode][c] == kOther} << k;
    }
    return m;
}

#if defined(__SSE2__)
// The masks of one vector of sixteen bytes, with SSE2, which every x86-64 processor has.
template <Mode mode>
inline WindowMasks Classify16(__m128i v) noexcept {
    const auto splat = [](char c) { return _mm_set1_epi8(c); };
    // x lies in [lo, lo + span]: one unsigned minimum, as SSE2 has no unsigned compare.
    const auto inRange = [](__m128i x, char lo, char span) {
        const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(lo));
        return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(span)), d);
    };
    const auto bits = [](__m128i x) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))); };
    const __m128i letter = inRange(_mm_or_si128(v, splat(0x20)), 'a', 25);
    const __m128i trim = _mm_or_si128(_mm_cmpeq_epi8(v, splat(' ')),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, splat('.')), _mm_cmpeq_epi8(v, splat(';'))));
    // Both formats: ' ( ) / { }. HTML adds & (next to the quote) and < >; RTF adds the backslash.
    __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, splat('/')),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, splat('{')), _mm_cmpeq_epi8(v, splat('}'))));
    if constexpr (mode == kHtml) {
        other = _mm_or_si128(other, inRange(v, '&', 3));                                     // & ' ( )
        other = _mm_or_si128(other, _mm_cmpeq_epi8(_mm_or_si128(v, splat(2)), splat('>')));  // < >
    } else {
        other = _mm_or_si128(other, inRange(v, '\'', 2));  // ' ( )
        other = _mm_or_si128(other, _mm_cmpeq_epi8(v, splat('\\')));
    }
    std::uint64_t otherBits = bits(other);
    if constexpr (mode == kRtfUtf8) otherBits |= bits(v);  // the top bit of each byte
    return {bits(letter), bits(trim), otherBits};
}
#endif

// Copies the `len` bytes at `src` (1 to 64) to window[0, len) and returns their masks; bits from `len`
// up are clear. Reads nothing outside the `len` bytes: a line may end at the end of its buffer.
template <Mode mode>
inline WindowMasks LoadWindow(const char* src, std::size_t len, char* window) noexcept {
#if defined(__SSE2__)
    WindowMasks m;
    const auto add = [&m](const WindowMasks& part, std::size_t shift) {
        m.letter |= part.letter << shift;
        m.trim |= part.trim << shift;
        m.other |= part.other << shift;
    };
    if (len >= 16) {
        // Four vectors; near the end they overlap rather than run past it, which sets the same bits twice.
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t at = std::min(16 * k, len - 16);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(window + at), v);
            add(Classify16<mode>(v), at);
        }
        return m;
    }
    // A short line: overlapping copies of 8, 4 or single bytes, then one vector.
    if (len >= 8) {
        std::memcpy(window, src, 8);
        std::memcpy(window + len - 8, src + len - 8, 8);
    } else if (len >= 4) {
        std::memcpy(window, src, 4);
        std::memcpy(window + len - 4, src + len - 4, 4);
    } else {
        window[0] = src[0];
        window[len / 2] = src[len / 2];
        window[len - 1] = src[len - 1];
    }
    add(Classify16<mode>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window))), 0);
    const std::uint64_t valid = (std::uint64_t{1} << len) - 1;
    m.letter &= valid;
    m.trim &= valid;
    m.other &= valid;
    return m;
#else
    std::memcpy(window, src, len);
    WindowMasks m = ClassifyBytes<mode>(window);
    const std::uint64_t valid = len == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << len) - 1;
    m.letter &= valid;
    m.trim &= valid;
    m.other &= valid;
    return m;
#endif
}

}  // namespace vornikel::detail
