#include "parser_engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "byte_classes.h"
#include "io_error.h"
#include "safe_file.h"
#include "source_reader.h"

namespace vornikel {

namespace {

using detail::kIsDelimiter;
using detail::Mode;

// The bold markup of a format padded to 32 bytes, so that it is stored with fixed-size copies.
struct PaddedBold {
    std::array<char, 32> on{};
    std::array<char, 32> off{};
    std::size_t onLen = 0;
    std::size_t offLen = 0;
};
constexpr PaddedBold MakePaddedBold(std::string_view on, std::string_view off) {
    PaddedBold b;
    std::copy(on.begin(), on.end(), b.on.begin());
    std::copy(off.begin(), off.end(), b.off.begin());
    b.onLen = on.size();
    b.offLen = off.size();
    return b;
}
template <Mode mode>
inline constexpr PaddedBold kPaddedBold = mode == detail::kHtml ? MakePaddedBold(markup::kHtmlBoldOn, markup::kHtmlBoldOff)
                                                                : MakePaddedBold(markup::kRtfBoldOn, markup::kRtfBoldOff);
static_assert(kPaddedBold<detail::kRtf>.onLen <= 32 && kPaddedBold<detail::kRtf>.offLen <= 32);

// The most one window of the highlighter writes, fixed-size copies' overrun included: each of its 63
// bytes writes at most a comment's opening and itself (23 bytes), and a reserved word, two letters and a
// delimiter at least, adds at most 42 bytes of markup.
constexpr std::size_t kWindowRoom = 63 * (23 + 14) + 256;

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp) noexcept {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0Fu;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07u;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char d = b(k);
        if (d < lo || d > hi) return 0;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (d & 0x3Fu);
    }
    return len;
}

// Writes `unit` as RTF's \\u escape at `out`, returns the bytes written. \\u takes a signed 16-bit
// value; '?' is the stand-in for readers without Unicode.
std::size_t PutUnicodeEscape(std::uint32_t unit, char* out) noexcept {
    char* p = out;
    int value = static_cast<std::int16_t>(static_cast<std::uint16_t>(unit));
    *p++ = '\\';
    *p++ = 'u';
    if (value < 0) {
        *p++ = '-';
        value = -value;
    }
    char digits[8];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (k > 0) *p++ = digits[--k];
    *p++ = '?';
    return static_cast<std::size_t>(p - out);
}

// Writes the character that starts at s[i] as RTF Unicode escapes, moves i to its last byte, returns
// the bytes written. A byte that starts no valid sequence is kept as the code page's character.
std::size_t PutUtf8AsRtf(std::string_view s, std::size_t& i, char* out) noexcept {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8SequenceAt(s, i, cp);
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

// The index key of a word of letters (ASCII letters only, fewer than 64) that starts at `w`, where 16
// bytes can be read: its letters in lower case, zero after its end. A word of more than 16 letters
// keeps a letter in the last byte, which no entry has.
struct WordKey {
    WordKey(const char* w, std::size_t length) noexcept {
        struct Masks {
            std::uint64_t low, high;
        };
        static constexpr auto kMasks = [] {
            std::array<Masks, 64> t{};
            for (std::size_t len = 0; len < t.size(); ++len) {
                for (std::size_t b = 0; b < std::min<std::size_t>(len, 16); ++b) {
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

}  // namespace

namespace detail {

namespace {
bool ProcessorHasWideVectors() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}
}  // namespace

bool& UseWideVectors() noexcept {
    static bool use = ProcessorHasWideVectors();
    return use;
}

namespace generic {
inline constexpr bool kWide = false;
#include "line_highlighter.inl"
}  // namespace generic

#if defined(__x86_64__) && defined(__GNUC__)
VORNIKEL_WIDE_BEGIN
namespace avx2 {
inline constexpr bool kWide = true;
#include "line_highlighter.inl"
}  // namespace avx2
VORNIKEL_WIDE_END
#endif

}  // namespace detail

TParserEngine::TParserEngine(OutputFormat format) : RtfOutput(format == OutputFormat::kRtf) { MaakPascalLijst(); }

void TParserEngine::MaakPascalLijst() {
    const auto& words = ReservedWords();
    PascalLijst.assign(words.begin(), words.end());
    index_ = ReservedWordIndex(PascalLijst);
}

bool TParserEngine::IsGereserveerd(const std::string& word) const {
    std::string copy = word;
    TrimWord(copy);
    return index_.Contains(copy);
}

void TParserEngine::TextStart(std::string& s) const { s = Fragments().textStart; }
void TParserEngine::TextStop(std::string& s) const { s = Fragments().textStop; }
void TParserEngine::BoldOn(std::string& s) const { s = Fragments().boldOn; }
void TParserEngine::BoldOff(std::string& s) const { s = Fragments().boldOff; }
void TParserEngine::CommOn(std::string& s) const { s = Fragments().commOn; }
void TParserEngine::CommOff(std::string& s) const { s = Fragments().commOff; }
void TParserEngine::NewLine(std::string& s) const { s = Fragments().newLine; }

bool TParserEngine::IsSpace(unsigned char c) noexcept { return kIsDelimiter[c]; }

void TParserEngine::ResetState() noexcept {
    InString = InLineComment = InBraceComment = InStarComment = false;
}

namespace {

using LineFunction = void (*)(std::string_view, OutputBuffer&, const ReservedWordIndex&, detail::LexFlags&);

// The highlighter for a format, for the processor's vectors.
LineFunction PickHighlighter(bool rtf, bool utf8) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    if (detail::UseWideVectors()) {
        if (!rtf) return detail::avx2::HighlightLine<detail::kHtml>;
        return utf8 ? detail::avx2::HighlightLine<detail::kRtfUtf8> : detail::avx2::HighlightLine<detail::kRtf>;
    }
#endif
    if (!rtf) return detail::generic::HighlightLine<detail::kHtml>;
    return utf8 ? detail::generic::HighlightLine<detail::kRtfUtf8> : detail::generic::HighlightLine<detail::kRtf>;
}

detail::LexFlags FlagsOf(const TParserEngine& e) noexcept {
    return {e.InString, e.InLineComment, e.InBraceComment, e.InStarComment};
}

void SetFlags(TParserEngine& e, const detail::LexFlags& f) noexcept {
    e.InString = f.inString;
    e.InLineComment = f.inLineComment;
    e.InBraceComment = f.inBraceComment;
    e.InStarComment = f.inStarComment;
}

}  // namespace

void TParserEngine::ParseString(std::string_view s, std::string& out) {
    detail::LexFlags flags = FlagsOf(*this);
    line_.clear();
    PickHighlighter(RtfOutput, Utf8Source)(s, line_, index_, flags);
    SetFlags(*this, flags);
    out.assign(line_.data(), line_.size());
}

std::string TParserEngine::OutputNameFor(const std::string& sourceName, bool rtf) {
    return sourceName + (rtf ? ".rtf" : ".htm");
}

namespace {

// Before a line: its number, right-aligned in `width` digits, and a space, in the number's markup. An open
// comment is closed before it and opened again after it, so the number never shows as comment.
void PutLineNumber(OutputBuffer& buf, const markup::Fragments& f, std::size_t number, std::size_t width,
                   bool inComment) {
    if (inComment) buf.Append(f.commOff);
    buf.Append(f.numberOn);
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    *--p = ' ';
    do {
        *--p = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (static_cast<std::size_t>(end - p) < width + 1) *--p = ' ';
    buf.Append(std::string_view(p, static_cast<std::size_t>(end - p)));
    buf.Append(f.numberOff);
    if (inComment) buf.Append(f.commOn);
}

std::size_t DigitsOf(std::size_t n) noexcept {
    std::size_t digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

}  // namespace

// Document layout: start, (RTF: one space, so the first line cannot run into the start's last control
// word), every line highlighted with its line end, a comment left open closed, the end. With line
// numbers each line begins with its number.
template <class Sink>
void TParserEngine::WriteDocument(SourceReader& reader, Sink& sink) {
    Utf8Source = reader.Utf8();
    ResetState();
    const auto& f = Fragments();
    OutputBuffer& buf = sink.Buffer();
    buf.Append(f.textStart);
    if (RtfOutput) buf.Append(' ');
    // The line end after each line: the format's own, then CR LF; padded for a fixed-size copy.
    static_assert(std::max(markup::kRtfNewLine.size(), markup::kHtmlNewLine.size()) + 2 <= OutputBuffer::kShort);
    std::array<char, OutputBuffer::kShort> lineEnd{};
    const std::size_t lineEndSize = f.newLine.size() + 2;
    f.newLine.copy(lineEnd.data(), f.newLine.size());
    lineEnd[lineEndSize - 2] = '\r';
    lineEnd[lineEndSize - 1] = '\n';
    const LineFunction highlight = PickHighlighter(RtfOutput, Utf8Source);
    const std::size_t width = LineNumbers ? DigitsOf(reader.LineCount()) : 0;
    std::size_t number = 0;
    detail::LexFlags flags;  // all clear
    std::string_view src;
    while (reader.NextLine(src)) {
        if (LineNumbers) PutLineNumber(buf, f, ++number, width, flags.inBraceComment || flags.inStarComment);
        highlight(src, buf, index_, flags);
        buf.AppendShort(lineEnd.data(), lineEndSize);
        sink.Flushed();
    }
    SetFlags(*this, flags);
    if (InBraceComment || InStarComment) buf.Append(f.commOff);
    buf.Append(f.textStop);
    buf.Append("\r\n");
    sink.Flushed();
}

namespace {
struct MemorySink {
    OutputBuffer& Buffer() { return buffer; }
    void Flushed() {}
    OutputBuffer buffer;
};
}  // namespace

std::string TParserEngine::ConvertText(std::string_view source) {
    SourceReader reader = SourceReader::FromMemory(source, LineNumbers);
    MemorySink sink;
    sink.buffer.Grow(0, source.size() * 2 + 1024);
    WriteDocument(reader, sink);
    return std::string(sink.buffer.View());
}

void TParserEngine::ConvertFile(const std::string& sourceName, const std::string& outputName) {
    SourceReader reader = SourceReader::OpenFile(sourceName, LineNumbers);
    SafeFile out(outputName);
    WriteDocument(reader, out.Writer());
    out.Commit();
}

bool TParserEngine::ConvertFileIfText(const std::string& sourceName, const std::string& outputName) {
    return ConvertIfText({sourceName}, {outputName});
}

bool TParserEngine::ConvertIfText(const Source& source, const Destination& destination) {
    std::optional<SourceReader> reader = source.fd >= 0 ? SourceReader::ReadText(source.fd, source.name, LineNumbers)
                                                        : SourceReader::OpenText(source.name, LineNumbers);
    if (!reader) return false;
    if (destination.fd >= 0) {
        FdWriter out(destination.fd, destination.name);
        WriteDocument(*reader, out);
        out.Flush();
    } else {
        SafeFile out(destination.name);
        WriteDocument(*reader, out.Writer());
        out.Commit();
    }
    return true;
}

}  // namespace vornikel
