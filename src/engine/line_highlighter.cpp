/*
 * Supplies what surrounds the line loop: markup and line ends padded for fixed-size copies, RTF
 * escapes for characters from 0x80 up, and the table of compiled loops. The padded pieces are
 * built once per document, then passed to a loop picked from kHighlighters by mode and by what
 * ProcessorHasWideVectors reports. The loops are templates in line_highlighter.inl, included once
 * per namespace.
 */
#include "line_highlighter.h"

#include <stdexcept>

#include "utf8.h"

namespace vornikel::detail {

namespace {

// Writes `unit` as RTF's \\u escape at `out`, returns the bytes written. \\u takes a signed 16-bit
// value; '?' is the stand-in for readers without Unicode.
std::size_t PutUnicodeEscape(std::uint32_t unit, char* out) noexcept {
    char* p = out;
    // The narrowing wraps units from 0x8000 up to negative: 0xD83D (55357) becomes -10179.
    int value = static_cast<std::int16_t>(static_cast<std::uint16_t>(unit));
    *p++ = '\\';
    *p++ = 'u';
    if (value < 0) {
        *p++ = '-';
        value = -value;
    }
    char digits[8];
    int k = 0;
    // Digits come out last first, so they are buffered and reversed; do-while still gives 0 its
    // one digit.
    do {
        digits[k++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (k > 0) *p++ = digits[--k];
    *p++ = '?';
    return static_cast<std::size_t>(p - out);
}

// Bytes past size stay zero, so a copy of the whole padding reads initialised memory.
PaddedFragment Pad(std::string_view f) {
    if (f.size() > kLongBoldPad) throw std::logic_error("markup fragment longer than its padding");
    PaddedFragment p;
    std::copy(f.begin(), f.end(), p.bytes.begin());
    p.size = f.size();
    return p;
}

}  // namespace

LineMarkup MakeLineMarkup(const markup::Fragments& f) {
    return {Pad(f.boldOn), Pad(f.boldOff), Pad(f.commOn), Pad(f.commOff)};
}

PaddedLineEnd MakeLineEnd(const markup::Fragments& f) {
    static_assert(std::max(markup::kRtfNewLine.size(), markup::kHtmlNewLine.size()) + 2 <= OutputBuffer::kShort);
    PaddedLineEnd end;
    end.size = f.newLine.size() + 2;
    // Must come before the copy, which would otherwise write past the array.
    if (end.size > end.bytes.size()) throw std::logic_error("line end longer than its padding");
    f.newLine.copy(end.bytes.data(), f.newLine.size());
    end.bytes[end.size - 2] = '\r';
    end.bytes[end.size - 1] = '\n';
    return end;
}

std::size_t PutUtf8AsRtf(std::string_view s, std::size_t& i, char* out) noexcept {
    std::uint32_t cp = 0;
    const std::size_t len = utf8::SequenceAt(s, i, cp);
    // Not valid UTF-8: i stays, since this byte is the whole character. 0xE9 gives \'e9.
    if (len == 0) {
        static constexpr char kHex[] = "0123456789abcdef";
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out[0] = '\\';
        out[1] = '\'';
        out[2] = kHex[c >> 4];
        out[3] = kHex[c & 15];
        return 4;
    }
    i += len - 1;
    if (cp <= 0xFFFF) return PutUnicodeEscape(cp, out);
    cp -= 0x10000;
    const std::size_t high = PutUnicodeEscape(0xD800 + (cp >> 10), out);
    return high + PutUnicodeEscape(0xDC00 + (cp & 0x3FF), out + high);
}

namespace generic {
#include "line_highlighter.inl"
}  // namespace generic

#if defined(__x86_64__) && defined(__GNUC__)
// The second namespace keeps these templates distinct from the generic ones; in the same one they
// would be redefinitions.
VORNIKEL_WIDE_BEGIN
namespace avx2 {
#include "line_highlighter.inl"
}  // namespace avx2
VORNIKEL_WIDE_END
#endif

bool ProcessorHasWideVectors() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    // Needed in case a static initialiser asks before the runtime has filled in the processor
    // data.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

// Initialised by position: rows follow the members of Highlighters, columns the values of Mode.
// Swapping a baseline row with its wide one still compiles, but could run AVX2 code on a processor
// without it.
const Highlighters kHighlighters = {
    {generic::HighlightLines<kHtml>, generic::HighlightLines<kRtf>, generic::HighlightLines<kRtfUtf8>},
#if defined(__x86_64__) && defined(__GNUC__)
    {avx2::HighlightLines<kHtml>, avx2::HighlightLines<kRtf>, avx2::HighlightLines<kRtfUtf8>},
#else
    {generic::HighlightLines<kHtml>, generic::HighlightLines<kRtf>, generic::HighlightLines<kRtfUtf8>},
#endif
    {generic::HighlightLine<kHtml>, generic::HighlightLine<kRtf>, generic::HighlightLine<kRtfUtf8>},
#if defined(__x86_64__) && defined(__GNUC__)
    {avx2::HighlightLine<kHtml>, avx2::HighlightLine<kRtf>, avx2::HighlightLine<kRtfUtf8>},
#else
    {generic::HighlightLine<kHtml>, generic::HighlightLine<kRtf>, generic::HighlightLine<kRtfUtf8>},
#endif
    {generic::HighlightText<kHtml>, generic::HighlightText<kRtf>, generic::HighlightText<kRtfUtf8>},
#if defined(__x86_64__) && defined(__GNUC__)
    {avx2::HighlightText<kHtml>, avx2::HighlightText<kRtf>, avx2::HighlightText<kRtfUtf8>},
#else
    {generic::HighlightText<kHtml>, generic::HighlightText<kRtf>, generic::HighlightText<kRtfUtf8>},
#endif
    generic::HighlightLines<kHtml, kLongBoldPad>,
#if defined(__x86_64__) && defined(__GNUC__)
    avx2::HighlightLines<kHtml, kLongBoldPad>,
#else
    generic::HighlightLines<kHtml, kLongBoldPad>,
#endif
};

}  // namespace vornikel::detail
