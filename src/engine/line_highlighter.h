// The line highlighter: one line of source in, the line with its bold and comment markup appended to a
// buffer, the lexical flags carried to the next line. The engine (parser_engine.h) asks
// PickTextHighlighter and PickHighlighter once per document and calls what they return for stretches of
// whole lines and for batches of lines; ParseString asks PickLineHighlighter at every line.
//
// The highlighter exists twice, compiled from line_highlighter.inl: once for the baseline (SSE2 on
// x86-64) and once for AVX2, chosen at start by what the processor has. Below the interface are the
// pieces that loop is built from, besides the byte classes and window copies of byte_classes.h.
//
// The readable statement of the rules is the plain model in tests/engine/reference_model_test.cpp, a
// byte-at-a-time loop that every line of both highlighters is checked against. To change a rule, change
// the model first, then this fast loop, until both agree again.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "byte_classes.h"
#include "markup.h"
#include "output_buffer.h"
#include "reserved_words.h"

namespace vornikel::detail {

// The lexical flags that carry from line to line, as the highlighter takes and leaves them.
struct LexFlags {
    bool inString = false;
    bool inLineComment = false;
    bool inBraceComment = false;
    bool inStarComment = false;
};

struct LineMarkup;

// Appends the `count` highlighted `lines` to `out` in the document's `markup` and updates `flags`. With
// `lineEnd`, each line is followed by the first `lineEndSize` of the OutputBuffer::kShort bytes there: a
// document's lines go in batches, so the call and its setup are paid once per batch.
using LineFunction = void (*)(const std::string_view* lines, std::size_t count, OutputBuffer& out,
                              const ReservedWordIndex& index, LexFlags& flags, const LineMarkup& markup,
                              const char* lineEnd, std::size_t lineEndSize);

// Appends the highlighted lines of `text` to `out` as LineFunction does, where `text` holds whole lines, each
// with its line end (CR LF, CR or LF): the lines are found as the bytes are classified. A byte 26 ends the
// source where it stands (and the line before it, if that has bytes); returns how much of `text` was
// taken: up to that byte, else all of it.
using TextFunction = std::size_t (*)(std::string_view text, OutputBuffer& out, const ReservedWordIndex& index,
                                     LexFlags& flags, const LineMarkup& markup, const char* lineEnd,
                                     std::size_t lineEndSize);

// Appends one highlighted line to `out` and updates `flags`: ParseString's call, which takes a quicker
// way through the most common lines.
using OneLineFunction = void (*)(std::string_view line, OutputBuffer& out, const ReservedWordIndex& index,
                                 LexFlags& flags, const LineMarkup& markup);

bool ProcessorHasWideVectors() noexcept;

// Whether lines go through the highlighter for AVX2: true where the processor has it. Tests turn it off
// to run the baseline highlighter as well.
inline bool& UseWideVectors() noexcept {
    static bool use = ProcessorHasWideVectors();
    return use;
}

// The highlighter of each mode, for the baseline and for AVX2 (the baseline's again where there is none).
struct Highlighters {
    LineFunction baseline[kModes];
    LineFunction wide[kModes];
    OneLineFunction baselineLine[kModes];
    OneLineFunction wideLine[kModes];
    TextFunction baselineText[kModes];
    TextFunction wideText[kModes];
    // HTML with markup longer than kBoldPad (inline styles), line by line.
    LineFunction baselineLong;
    LineFunction wideLong;
};
extern const Highlighters kHighlighters;

inline Mode ModeOf(OutputFormat format, bool utf8) noexcept {
    return format == OutputFormat::kHtml ? kHtml : utf8 ? kRtfUtf8 : kRtf;
}

// The highlighter for a format, for this processor's vectors; `longMarkup`: for markup longer than
// kBoldPad (DocumentMarkup::Long), which only HTML has.
inline LineFunction PickHighlighter(OutputFormat format, bool utf8, bool longMarkup = false) noexcept {
    if (longMarkup) return UseWideVectors() ? kHighlighters.wideLong : kHighlighters.baselineLong;
    return (UseWideVectors() ? kHighlighters.wide : kHighlighters.baseline)[ModeOf(format, utf8)];
}
// The same for stretches of whole lines.
inline TextFunction PickTextHighlighter(OutputFormat format, bool utf8) noexcept {
    return (UseWideVectors() ? kHighlighters.wideText : kHighlighters.baselineText)[ModeOf(format, utf8)];
}
// The same for single lines. Inline: ParseString asks at every line.
inline OneLineFunction PickLineHighlighter(OutputFormat format, bool utf8) noexcept {
    return (UseWideVectors() ? kHighlighters.wideLine : kHighlighters.baselineLine)[ModeOf(format, utf8)];
}

// ---- The pieces of the loop ----

// A window of the line: at most 63 bytes, so that the bit after the window is free in 64-bit masks.
inline constexpr std::size_t kWindowBytes = 63;
static_assert(kWindowBytes < 64);

// A reserved word and the delimiter that ends it, moved behind the bold opening with one fixed-size copy.
inline constexpr std::size_t kBoldedMost = std::bit_ceil(kLongestReservedWord + 1);

// The bold and comment markup of a document, padded for fixed-size copies: built once per document
// from its look (markup.h), so that the loop copies the same fixed sizes for any font, size and style.
// Documents with longer markup (inline styles) go through loops that copy kLongBoldPad.
inline constexpr std::size_t kBoldPad = markup::kFragmentMost;
inline constexpr std::size_t kLongBoldPad = markup::kLongFragmentMost;
struct PaddedFragment {
    std::array<char, kLongBoldPad> bytes{};
    std::size_t size = 0;
    std::string_view View() const noexcept { return {bytes.data(), size}; }
};
struct LineMarkup {
    PaddedFragment boldOn, boldOff, commOn, commOff;
};
// Throws std::logic_error for a fragment longer than kLongBoldPad (DocumentMarkup never builds one).
LineMarkup MakeLineMarkup(const markup::Fragments& f);

// A document's line end as the highlighter takes it (`lineEnd` above): the format's own, then CR LF,
// padded for one fixed-size copy. Throws std::logic_error when it does not fit (no format's does).
struct PaddedLineEnd {
    std::array<char, OutputBuffer::kShort> bytes{};
    std::size_t size = 0;
};
PaddedLineEnd MakeLineEnd(const markup::Fragments& f);

// The most one window writes, so that room is made once per window. By itself a byte writes at most a
// comment's opening and its own escape: "{" opens a comment and is written "\{" in RTF; no other escape
// is longer than one \u escape; a line's end in a stretch of lines closes a line comment and writes the
// document's line end. A bold word has two letters at least and a byte that ends it, so its
// markup adds at most a third per byte. Then the fixed-size copies' overrun past the last byte written
// (a 64-byte window copy, a word moved between the padded bold markup) and a character that reaches
// past the window (two \u escapes) stay below kOverrun.
// All of it for markup padded to `pad` bytes.
inline constexpr std::size_t kUnicodeEscapeMost = std::string_view("\\u-32768?").size();
template <std::size_t pad>
inline constexpr std::size_t kMostPerByte = std::max({pad + std::string_view("\\{").size(), kUnicodeEscapeMost,
                                                      pad + OutputBuffer::kShort});
inline constexpr std::size_t kShortestBolded = kShortestReservedWord + 1;
template <std::size_t pad>
inline constexpr std::size_t kBoldPerByte = (2 * pad + kShortestBolded - 1) / kShortestBolded;
template <std::size_t pad>
inline constexpr std::size_t kOverrun = std::bit_ceil(64 + kBoldedMost + 2 * pad + 2 * kUnicodeEscapeMost);
static_assert(kOverrun<kBoldPad> == 256);
template <std::size_t pad = kBoldPad>
inline constexpr std::size_t kWindowRoom = kWindowBytes*(kMostPerByte<pad> + kBoldPerByte<pad>)+kOverrun<pad>;

// Writes the character that starts at s[i] (from 0x80 up) as RTF Unicode escapes, moves i to its last
// byte, returns the bytes written (at most 18). A byte that starts no valid sequence is kept as the code
// page's character.
std::size_t PutUtf8AsRtf(std::string_view s, std::size_t& i, char* out) noexcept;

// The index key (reserved_words.h) of a word of letters (ASCII letters only, shorter than a window) that
// starts at `w`, where 16 bytes can be read: its letters in lower case, zero after its end. A word of
// more than 16 letters keeps a letter in the last byte, which no entry has.
struct WordKey {
    WordKey(const char* w, std::size_t length) noexcept {
        struct Masks {
            std::uint64_t low, high;
        };
        static constexpr auto kMasks = [] {
            std::array<Masks, kWindowBytes + 1> t{};
            for (std::size_t len = 0; len < t.size(); ++len) {
                for (std::size_t b = 0; b < std::min(len, ReservedWordIndex::kMaxLen); ++b) {
                    (b < 8 ? t[len].low : t[len].high) |= std::uint64_t{0xff} << (8 * (b % 8));
                }
            }
            return t;
        }();
        constexpr std::uint64_t kLower = 0x2020202020202020;
        const Masks& mask = kMasks[length];
        std::memcpy(&low, w, 8);
        std::memcpy(&high, w + 8, 8);
        low = (low | kLower) & mask.low;
        high = (high | kLower) & mask.high;
    }
    std::uint64_t low, high;
};
static_assert(ReservedWordIndex::kMaxLen == 2 * sizeof(std::uint64_t));

}  // namespace vornikel::detail
