// How the highlighter sees single bytes, one at a time and 64 at a time.
//
// Most bytes of a source only join a word or end one. The highlighter classifies a window of up to 64
// bytes at once into bit masks and handles such stretches with bit operations; only the few bytes that
// can change its state or that the format escapes ("other" bytes) take the byte-by-byte path. The
// masks must agree with the tables exactly, which the engine's tests check for every byte value.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "reserved_words.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Code between these two is compiled for AVX2 (and BMI, BMI2, POPCNT): run only where the processor has
// them. Functions it calls from outside are compiled for the baseline, and may be inlined into it.
#if defined(__clang__)
#define VORNIKEL_WIDE_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi,bmi2,popcnt\"))), apply_to = function)")
#define VORNIKEL_WIDE_END _Pragma("clang attribute pop")
#else
#define VORNIKEL_WIDE_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2,popcnt\")")
#define VORNIKEL_WIDE_END _Pragma("GCC pop_options")
#endif
#elif defined(__SSE2__)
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

// The "other" bytes of each mode: comment and string characters, and the bytes the format escapes. The
// rest only join a word or end one, and change no state.
inline constexpr std::array<std::array<bool, 256>, kModes> kIsOther = [] {
    std::array<std::array<bool, 256>, kModes> t{};
    for (auto& row : t) {
        for (const char c : std::string_view("'{}()/")) row[static_cast<unsigned char>(c)] = true;
    }
    for (const char c : std::string_view("<>&")) t[kHtml][static_cast<unsigned char>(c)] = true;
    t[kRtf]['\\'] = t[kRtfUtf8]['\\'] = true;  // escaped in RTF only
    for (int c = 0x80; c < 0x100; ++c) t[kRtfUtf8][c] = true;
    return t;
}();

// How a format writes the bytes it escapes, and nothing for the rest: the one home of escaping, for the
// classic highlighter and the run writer alike. In RTF of a UTF-8 source the bytes from 0x80 up are
// escaped too, a character at a time (PutUtf8AsRtf in line_highlighter.h).
template <Mode mode>
constexpr std::string_view EscapeOf(unsigned char c) noexcept {
    if constexpr (mode == kHtml) {
        return c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : "";
    } else {
        return c == '\\' ? "\\\\" : c == '{' ? "\\{" : c == '}' ? "\\}" : "";
    }
}

// Every byte a format escapes takes the highlighter's byte-by-byte path.
static_assert([] {
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        if (!EscapeOf<kHtml>(b).empty() && !kIsOther[kHtml][c]) return false;
        if (!EscapeOf<kRtf>(b).empty() && !kIsOther[kRtf][c]) return false;
        if (!EscapeOf<kRtfUtf8>(b).empty() && !kIsOther[kRtfUtf8][c]) return false;
    }
    return true;
}());

constexpr bool IsAsciiLetter(unsigned char c) noexcept { return static_cast<unsigned char>((c | 0x20u) - 'a') < 26; }

// A word that ends in a trimmed delimiter (reserved_words.h) may be reserved, so each of them must end a
// word.
static_assert([] {
    for (int c = 0; c < 256; ++c) {
        if (IsTrimmedDelimiter(static_cast<unsigned char>(c)) && !kIsDelimiter[c]) return false;
    }
    return true;
}());

// The same delimiters as a list, for the vector compares.
inline constexpr std::array<char, 3> kTrimmedDelimiters = [] {
    std::array<char, 3> list{};
    std::size_t n = 0;
    for (int c = 0; c < 256; ++c) {
        if (IsTrimmedDelimiter(static_cast<unsigned char>(c))) list.at(n++) = static_cast<char>(c);
    }
    if (n != list.size()) throw "a trimmed delimiter more or less than the list has room for";
    return list;
}();

// Bit k of each mask describes byte k of a window.
struct WindowMasks {
    std::uint64_t letter = 0;  // A-Z and a-z
    std::uint64_t trim = 0;    // the delimiters TrimWord removes
    std::uint64_t other = 0;   // bytes for the byte-by-byte path, see AddPairs
    // Parentheses and slashes count as other bytes only where they may open or close a comment: most
    // of them just end a word. These masks find those places.
    std::uint64_t paren = 0;  // ( ) /
    std::uint64_t star = 0;   // *
    std::uint64_t slash = 0;  // /
    // CR, LF and byte 26: where a line or the source ends, for the highlighter that takes a stretch of
    // whole lines at once. The highlighter of single lines never reads it, and the compiler drops it there.
    std::uint64_t lineEnd = 0;

    [[gnu::always_inline]] void Add(const WindowMasks& part, std::size_t shift, std::uint64_t keep) noexcept {
        letter |= (part.letter & keep) << shift;
        trim |= (part.trim & keep) << shift;
        other |= (part.other & keep) << shift;
        paren |= (part.paren & keep) << shift;
        star |= (part.star & keep) << shift;
        slash |= (part.slash & keep) << shift;
        lineEnd |= (part.lineEnd & keep) << shift;
    }

    // Makes "other" complete for a window of `len` bytes: a parenthesis or slash next to a star, "//",
    // and one at either end of the window, whose neighbour lies outside it.
    [[gnu::always_inline]] void AddPairs(std::size_t len) noexcept {
        const std::uint64_t nearStar = (star >> 1) | (star << 1);
        const std::uint64_t ends = 1 | std::uint64_t{1} << (len - 1);
        other |= (paren & (nearStar | ends)) | (slash & (slash >> 1));
    }
};

constexpr bool IsParenOrSlash(unsigned char c) noexcept { return c == '(' || c == ')' || c == '/'; }

// Byte 26 ends a source where it stands (source_reader.h).
inline constexpr unsigned char kEndOfText = 26;
constexpr bool IsLineStop(unsigned char c) noexcept { return c == '\n' || c == '\r' || c == kEndOfText; }

// The masks of the `len` bytes at `p` (1 to 63), byte by byte from the tables: the reference for the
// vector code, and the fallback where there is none.
template <Mode mode>
WindowMasks ClassifyBytes(const char* p, std::size_t len) noexcept {
    WindowMasks m;
    for (std::size_t k = 0; k < len; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        m.letter |= std::uint64_t{IsAsciiLetter(c)} << k;
        m.trim |= std::uint64_t{IsTrimmedDelimiter(c)} << k;
        m.other |= std::uint64_t{kIsOther[mode][c] && !IsParenOrSlash(c)} << k;
        m.paren |= std::uint64_t{IsParenOrSlash(c)} << k;
        m.star |= std::uint64_t{c == '*'} << k;
        m.slash |= std::uint64_t{c == '/'} << k;
        m.lineEnd |= std::uint64_t{IsLineStop(c)} << k;
    }
    m.AddPairs(len);
    return m;
}

#if defined(__SSE2__)
// The masks of one vector of sixteen bytes, with SSE2, which every x86-64 processor has. Classifying a
// window at once instead of asking each byte took ParseString from about 460 to 710-720 MB/s.
template <Mode mode>
[[gnu::always_inline]] inline WindowMasks Classify16(__m128i v) noexcept {
    const auto splat = [](char c) { return _mm_set1_epi8(c); };
    // x lies in [lo, lo + span]: one unsigned minimum, as SSE2 has no unsigned compare.
    const auto inRange = [](__m128i x, char lo, char span) {
        const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(lo));
        return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(span)), d);
    };
    const auto bits = [](__m128i x) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))); };
    const __m128i letter = inRange(_mm_or_si128(v, splat(0x20)), 'a', 25);
    const __m128i trim = _mm_or_si128(
        _mm_cmpeq_epi8(v, splat(kTrimmedDelimiters[0])),
        _mm_or_si128(_mm_cmpeq_epi8(v, splat(kTrimmedDelimiters[1])), _mm_cmpeq_epi8(v, splat(kTrimmedDelimiters[2]))));
    const __m128i slash = _mm_cmpeq_epi8(v, splat('/'));
    // Both formats: ' { }. HTML adds & (next to the quote) and < >; RTF adds the backslash.
    __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, splat('{')), _mm_cmpeq_epi8(v, splat('}')));
    if constexpr (mode == kHtml) {
        other = _mm_or_si128(other, inRange(v, '&', 1));                                     // & '
        other = _mm_or_si128(other, _mm_cmpeq_epi8(_mm_or_si128(v, splat(2)), splat('>')));  // < >
    } else {
        other = _mm_or_si128(other, _mm_cmpeq_epi8(v, splat('\'')));
        other = _mm_or_si128(other, _mm_cmpeq_epi8(v, splat('\\')));
    }
    std::uint64_t otherBits = bits(other);
    if constexpr (mode == kRtfUtf8) otherBits |= bits(v);  // the top bit of each byte
    WindowMasks m;
    m.letter = bits(letter);
    m.trim = bits(trim);
    m.other = otherBits;
    m.paren = bits(_mm_or_si128(inRange(v, '(', 1), slash));
    m.star = bits(_mm_cmpeq_epi8(v, splat('*')));
    m.slash = bits(slash);
    m.lineEnd = bits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, splat('\n')), _mm_cmpeq_epi8(v, splat('\r'))),
                                  _mm_cmpeq_epi8(v, splat(static_cast<char>(kEndOfText)))));
    return m;
}
#endif

#if defined(__SSE2__)
// The `len` bytes at `src` (1 to 15) in a vector, zero after them: read with overlapping loads of 8, 4
// or single bytes that stay within them, and put together in registers. Copied into the window first and
// loaded back as one vector, the load had to wait for the narrower stores to reach the cache (the
// processor forwards a store only to a load it covers), and perf put a twentieth of a short line's time
// there.
inline __m128i LoadShort(const char* src, std::size_t len) noexcept {
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t low;
    std::uint64_t high = 0;
    if (len >= 8) {
        std::uint64_t last;
        std::memcpy(&low, src, 8);
        std::memcpy(&last, src + len - 8, 8);
        high = (last >> 8) >> (8 * (15 - len));  // bytes 8 to len - 1; none when len is 8
    } else if (len >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, src, 4);
        std::memcpy(&last, src + len - 4, 4);
        low = first | std::uint64_t{last} << (8 * (len - 4));  // the overlap holds the same bytes
    } else {
        const auto byte = [&](std::size_t k) { return std::uint64_t{static_cast<unsigned char>(src[k])} << (8 * k); };
        low = byte(0) | byte(len / 2) | byte(len - 1);
    }
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

// Copies 64 bytes: a stretch of the window and the room after it, one copy whatever the stretch's length.
inline void Copy64(char* to, const char* from) noexcept { std::memcpy(to, from, 64); }

// The alignment of a window on the stack: that of the vectors that fill it. More than the stack's own 16
// takes instructions at every call to align the frame.
inline constexpr std::size_t kWindowAlignment = 16;

// Copies the `len` bytes at `src` (1 to 63) to window[0, len) and returns their masks; bits from `len`
// up are clear. Reads nothing outside the `len` bytes: a line may end at the end of its buffer. The
// window has room for 64 bytes at least. Always inlined: called, it returned the masks through memory,
// and took a sixth of ParseString's time.
template <Mode mode>
[[gnu::always_inline]] inline WindowMasks LoadWindow(const char* src, std::size_t len, char* window) noexcept {
#if defined(__SSE2__)
    WindowMasks m;
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    if (len >= 16) {
        // As many vectors as the bytes need; the last ends at the window's end rather than run past it,
        // overlapping the one before, which sets the same bits twice.
        const std::size_t vectors = (len + 15) / 16;
        for (std::size_t k = 0; k < vectors; ++k) {
            const std::size_t at = std::min(16 * k, len - 16);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(window + at), v);
            m.Add(Classify16<mode>(v), at, kAll);
        }
    } else {  // a short line: one vector
        const __m128i v = LoadShort(src, len);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(window), v);
        m.Add(Classify16<mode>(v), 0, (std::uint64_t{1} << len) - 1);
    }
    m.AddPairs(len);
    return m;
#else
    std::memcpy(window, src, len);
    return ClassifyBytes<mode>(window, len);
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with AVX2, for the processors that have it (the engine asks the processor at start): 32
// bytes per step, each byte classified by two table lookups, one per half of the byte. A class is a set
// of (high half, low half) pairs; each bit of the tables stands for one rectangle of such pairs. It
// takes ParseString from 710-720 MB/s with SSE2 to 805-830 MB/s.
namespace avx2 {

inline constexpr unsigned char kLetterBits = 0x03, kTrimBits = 0x0c, kOtherBits = 0x70;  // 0x80: ( ) /

struct NibbleTables {
    alignas(32) unsigned char low[32];
    alignas(32) unsigned char high[32];
};

template <Mode mode>
constexpr NibbleTables MakeNibbleTables() {
    NibbleTables t{};
    const auto add = [&t](unsigned char bit, std::initializer_list<int> highs, std::initializer_list<int> lows) {
        for (const int h : highs) t.high[h] |= bit;
        for (const int l : lows) t.low[l] |= bit;
    };
    add(0x01, {4, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});  // A-O, a-o
    add(0x02, {5, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});                   // P-Z, p-z
    add(0x04, {2}, {0, 14});                                                 // space .
    add(0x08, {3}, {11});                                                    // ;
    if constexpr (mode == kHtml) {
        add(0x10, {2}, {6, 7});    // & '
        add(0x20, {3}, {12, 14});  // < >
    } else {
        add(0x10, {2}, {7});   // '
        add(0x20, {5}, {12});  // backslash
    }
    add(0x40, {7}, {11, 13});       // { }
    add(0x80, {2}, {8, 9, 15});     // ( ) /
    for (int k = 0; k < 16; ++k) {  // the same in both halves of a register
        t.low[16 + k] = t.low[k];
        t.high[16 + k] = t.high[k];
    }
    return t;
}

template <Mode mode>
inline constexpr NibbleTables kNibbleTables = MakeNibbleTables<mode>();

// The rectangles above must give every byte value the classes the byte rules give it.
template <Mode mode>
constexpr bool NibbleTablesAgree() {
    const NibbleTables& t = kNibbleTables<mode>;
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        const unsigned bits = t.low[c & 15] & t.high[c >> 4];
        const bool other = kIsOther[mode][c] && !IsParenOrSlash(u) && c < 0x80;  // 0x80 up: by the top bit
        if (((bits & kLetterBits) != 0) != IsAsciiLetter(u) || ((bits & kTrimBits) != 0) != IsTrimmedDelimiter(u) ||
            ((bits & kOtherBits) != 0) != other || ((bits & 0x80) != 0) != IsParenOrSlash(u)) {
            return false;
        }
    }
    return true;
}
static_assert(NibbleTablesAgree<kHtml>() && NibbleTablesAgree<kRtf>() && NibbleTablesAgree<kRtfUtf8>());

// Shuffle controls that move the last `k` of 16 bytes to the front and clear the rest (0x80 clears):
// the bytes of a line of 16 + k bytes after its first 16, out of its last 16.
alignas(16) inline constexpr std::array<std::array<unsigned char, 16>, 16> kMoveDown = [] {
    std::array<std::array<unsigned char, 16>, 16> t{};
    for (std::size_t k = 0; k < 16; ++k) {
        for (std::size_t j = 0; j < 16; ++j) t[k][j] = static_cast<unsigned char>(j < k ? 16 - k + j : 0x80);
    }
    return t;
}();

VORNIKEL_WIDE_BEGIN

// The masks of 32 bytes, each 32 bits wide.
template <Mode mode>
[[gnu::always_inline]] inline WindowMasks Classify32(__m256i v) noexcept {
    const NibbleTables& t = kNibbleTables<mode>;
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i low =
        _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.low)), _mm256_and_si256(v, nibble));
    const __m256i high = _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.high)),
                                             _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    const __m256i bits = _mm256_and_si256(low, high);
    const auto mask = [](__m256i x) { return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(x))}; };
    const auto any = [&](unsigned char which) {
        const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(bits, _mm256_set1_epi8(static_cast<char>(which))),
                                               _mm256_setzero_si256());
        return ~mask(none) & 0xffffffffu;
    };
    WindowMasks m;
    m.letter = any(kLetterBits);
    m.trim = any(kTrimBits);
    m.other = any(kOtherBits);
    if constexpr (mode == kRtfUtf8) m.other |= mask(v);  // the top bit of each byte
    m.paren = mask(bits);                                // the 0x80 bit
    m.star = mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('*')));
    m.slash = mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('/')));
    const auto is = [&](char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); };
    m.lineEnd = mask(_mm256_or_si256(_mm256_or_si256(is('\n'), is('\r')), is(static_cast<char>(kEndOfText))));
    return m;
}

inline constexpr std::size_t kWindowAlignment = 32;

// The same in two moves of 32 bytes.
inline void Copy64(char* to, const char* from) noexcept {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32)));
}

template <Mode mode>
[[gnu::always_inline]] inline WindowMasks LoadWindow(const char* src, std::size_t len, char* window) noexcept {
    WindowMasks m;
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    if (len >= 32) {
        // Two vectors, overlapping near the end rather than running past it.
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + len - 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(window), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(window + len - 32), last);
        m.Add(Classify32<mode>(first), 0, kAll);
        m.Add(Classify32<mode>(last), len - 32, kAll);
    } else if (len >= 16) {
        // One vector of the bytes in order: the first 16, then the rest moved down out of the last 16.
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + len - 16));
        const __m128i rest =
            _mm_shuffle_epi8(last, _mm_load_si128(reinterpret_cast<const __m128i*>(kMoveDown[len - 16].data())));
        const __m256i v = _mm256_set_m128i(rest, first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(window), v);
        m.Add(Classify32<mode>(v), 0, (std::uint64_t{1} << len) - 1);
    } else {  // a short line: one vector
        const __m256i v = _mm256_zextsi128_si256(LoadShort(src, len));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(window), v);
        m.Add(Classify32<mode>(v), 0, (std::uint64_t{1} << len) - 1);
    }
    m.AddPairs(len);
    return m;
}

VORNIKEL_WIDE_END

}  // namespace avx2
#endif

}  // namespace vornikel::detail
