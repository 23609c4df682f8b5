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

using detail::kClasses;
using detail::kIsDelimiter;
using detail::IsTrimmedDelimiter;
using detail::Mode;

// The bold markup of each format padded to 32 bytes, so that it is stored with fixed-size copies.
struct PaddedBold {
    char on[32];
    char off[32];
    std::size_t onLen;
    std::size_t offLen;
};
const std::array<PaddedBold, 2> kPaddedBold = [] {
    std::array<PaddedBold, 2> t{};
    for (std::size_t rtf = 0; rtf < 2; ++rtf) {
        const auto& f = markup::ForFormat(rtf != 0);
        f.boldOn.copy(t[rtf].on, f.boldOn.size());
        f.boldOff.copy(t[rtf].off, f.boldOff.size());
        t[rtf].onLen = f.boldOn.size();
        t[rtf].offLen = f.boldOff.size();
    }
    return t;
}();

// The most one step of the highlighter writes besides the plain bytes: a reserved word's markup and a
// comment opening (RTF: 39 + 20 + 2), or a character beyond U+FFFF as two escapes and a reserved word's
// markup (18 + 39); with room for the 32-byte copies that put markup around a word.
constexpr std::size_t kMaxStepOutput = 128;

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

// The index key of a word of letters (ASCII letters only) that starts at `w`, where 16 bytes can be
// read: its letters in lower case, zero after its end. A word of more than 16 letters keeps a letter in
// the last byte, which no entry has.
struct WordKey {
    WordKey(const char* w, std::size_t length) noexcept {
        struct Masks {
            std::uint64_t low, high;
        };
        static constexpr auto kMasks = [] {
            std::array<Masks, ReservedWordIndex::kMaxLen + 1> t{};
            for (std::size_t len = 0; len <= ReservedWordIndex::kMaxLen; ++len) {
                for (std::size_t b = 0; b < len; ++b) (b < 8 ? t[len].low : t[len].high) |= std::uint64_t{0xff} << (8 * (b % 8));
            }
            return t;
        }();
        constexpr std::uint64_t kLower = 0x2020202020202020;
        const Masks& mask = kMasks[std::min(length, ReservedWordIndex::kMaxLen)];
        std::memcpy(&low, w, 8);
        std::memcpy(&high, w + 8, 8);
        low = (low | kLower) & mask.low;
        high = (high | kLower) & mask.high;
    }
    std::uint64_t low, high;
};

}  // namespace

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

void TParserEngine::ParseString(std::string_view s, std::string& out) {
    line_.clear();
    AppendParsed(s, line_);
    out.assign(line_.data(), line_.size());
}

void TParserEngine::AppendParsed(std::string_view s, OutputBuffer& text) {
    if (!RtfOutput) {
        AppendParsedAs<detail::kHtml>(s, text);
    } else if (Utf8Source) {
        AppendParsedAs<detail::kRtfUtf8>(s, text);
    } else {
        AppendParsedAs<detail::kRtf>(s, text);
    }
}

// One pass over the line. The pending word is tracked by where it starts in the source and in the
// output; when it ends outside strings and comments and is reserved, the bold markup is put around it
// there, its delimiter included.
//
// The line is taken in windows of 64 bytes, classified at once into bit masks. Up to the first "other"
// byte of a window (a comment or string character, or a byte the format escapes) nothing changes state:
// the bytes are copied as they are, and only words that end in a delimiter TrimWord removes and consist
// of letters are looked up. Other bytes take the byte-by-byte path below, one at a time.
template <int modeValue>
void TParserEngine::AppendParsedAs(std::string_view s, OutputBuffer& text) {
    constexpr auto mode = static_cast<Mode>(modeValue);
    // Comment markup is the same for both encodings; looked up where a comment opens or closes.
    const auto comment = [] { return markup::ForFormat(mode != detail::kHtml); };
    const PaddedBold& bold = kPaddedBold[mode == detail::kHtml ? 0 : 1];
    const std::size_t n = s.size();
    const char* const src = s.data();

    // The output is written through plain local pointers: a member or a reference would be reloaded
    // after every store, as a char store may alias anything.
    char* base = text.data();
    char* p = base + text.size();
    char* limit = base + text.capacity();
    const auto reserve = [&](std::size_t need) {
        if (static_cast<std::size_t>(limit - p) < need) {
            const auto used = static_cast<std::size_t>(p - base);
            base = text.Grow(used, need);
            p = base + used;
            limit = base + text.capacity();
        }
    };
    const auto put = [&](std::string_view v) {
        std::memcpy(p, v.data(), v.size());
        p += v.size();
    };
    const auto outPos = [&] { return static_cast<std::size_t>(p - base); };

    InLineComment = false;
    InString = false;
    bool plainState = !InBraceComment && !InStarComment;  // no flag set: words may be reserved
    std::size_t wordSrc = 0;         // where the pending word starts in the source
    std::size_t wordOut = outPos();  // and in the output

    // Puts the bold markup around the `len` bytes before p (a reserved word and its delimiter, at most 15
    // bytes) when `on` is 1, and changes nothing when it is 0: then every store lands in the free room
    // after p. Fixed-size copies, and no branch on a lookup's answer, which no predictor can guess.
    const auto makeBold = [&](std::size_t len, std::size_t on) {
        char* const word = p - len * on;
        char saved[16];
        std::memcpy(saved, word, 16);
        std::memcpy(word, bold.on, sizeof bold.on);
        std::memcpy(word + bold.onLen * on, saved, 16);
        std::memcpy(word + (bold.onLen + len) * on, bold.off, sizeof bold.off);
        p = word + (bold.onLen + len + bold.offLen) * on;
    };
    // The pending word s[wordSrc, coreEnd) has ended and was written last; `trims` says the delimiter
    // after it (if any, also written) is one TrimWord removes, so that the word is reserved exactly when
    // its core is. Any other delimiter stays in the word, and no reserved word contains one.
    const auto endWord = [&](std::size_t coreEnd, bool trims) {
        if (plainState && trims && index_.Contains(std::string_view(src + wordSrc, coreEnd - wordSrc))) {
            makeBold(outPos() - wordOut, 1);
        }
    };

    // An other byte (a comment or string character, or one the format escapes) at j; a character of
    // several bytes moves j to its last byte. None of them is a delimiter TrimWord removes, so a word
    // ending at one is not reserved, and one holding one is not either: only a comment's opening looks
    // the pending word up.
    const auto OtherByte = [&](std::size_t& j) __attribute__((always_inline)) {
        reserve(n - j + kMaxStepOutput);
        const auto c = static_cast<unsigned char>(src[j]);
        const bool inComment = InLineComment || InBraceComment || InStarComment;
        const bool inCode = !inComment && !InString;
        // Comments do not nest: an opening inside one is plain comment text. The pending word is
        // closed first, so the opening characters lie inside the comment markup.
        const auto open = [&](bool& flag) {
            endWord(j, true);
            flag = true;
            plainState = false;
            put(comment().commOn);
        };
        const auto delimiter = [&] {
            wordSrc = j + 1;
            wordOut = outPos();
        };
        const auto close = [&] {
            put(comment().commOff);
            InBraceComment = InStarComment = false;
            plainState = true;
            wordOut = outPos();
        };
        constexpr bool rtf = mode != detail::kHtml;
        switch (c) {
            case '\'':
                if (!inComment) {
                    InString = !InString;
                    plainState = !InString;
                }
                *p++ = '\'';
                break;
            case '{':
                if (inCode) open(InBraceComment);
                if (rtf) *p++ = '\\';
                *p++ = '{';
                delimiter();
                break;
            case '}':
                if (rtf) *p++ = '\\';
                *p++ = '}';
                delimiter();
                if (InBraceComment && !InString) close();
                break;
            case '(':
                if (inCode && j + 1 < n && src[j + 1] == '*') open(InStarComment);
                *p++ = '(';
                delimiter();
                break;
            case ')':
                *p++ = ')';
                delimiter();
                if (InStarComment && !InString && j > 0 && src[j - 1] == '*') close();
                break;
            case '/':
                if (inCode && j + 1 < n && src[j + 1] == '/') open(InLineComment);
                *p++ = '/';
                delimiter();
                break;
            case '\\':  // RTF only
                *p++ = '\\';
                *p++ = '\\';
                delimiter();
                break;
            case '<': put("&lt;"); break;  // HTML only, as the next two
            case '>': put("&gt;"); break;
            case '&': put("&amp;"); break;
            default:  // from 0x80 up, in RTF of a UTF-8 source
                p += PutUtf8AsRtf(s, j, p);
        }
    };

    // The window's source bytes; the rest is room for fixed-size copies out of it. Bytes past the line's
    // end are never used: their mask bits are clear, and what is copied of them is written over.
    alignas(16) char window[128];
    std::size_t i = 0;  // where the window starts in the line
    while (i < n) {
        // Room for the window's bytes, the copies' overrun and a reserved word's markup; made again after
        // each word made bold and each other byte.
        constexpr std::size_t kSlack = 192;
        reserve(n - i + kSlack);
        // 63 bytes at most, so that the bit after the window is free: it marks the window's end among
        // the other bytes, and the line's end among the word ends.
        const std::size_t len = std::min<std::size_t>(63, n - i);
        const detail::WindowMasks m = detail::LoadWindow<mode>(src + i, len, window);
        const bool lastWindow = i + len == n;
        std::uint64_t others = m.other | std::uint64_t{1} << len;
        std::size_t from = 0;  // the window's bytes before this are done
        for (;;) {
            // The stretch [from, stop) holds no other byte: nothing in it changes state.
            const auto stop = static_cast<std::size_t>(__builtin_ctzll(others));
            const std::uint64_t before = (std::uint64_t{1} << stop) - 1;
            const std::uint64_t nonLetter = ~m.letter & before;  // other bytes before `from` included
            std::size_t copied = from;                          // window bytes written so far

            if (plainState) {
                // Words of letters that end in a trimmed delimiter, or at the line's end. One ending at
                // the window's first byte began in an earlier window.
                std::uint64_t ends = m.trim & before & ~((std::uint64_t{1} << from) - 1);
                // The line's last word ends with this stretch, with no delimiter after it.
                if (lastWindow && stop == len) ends |= std::uint64_t{1} << stop;
                const std::uint64_t previous =
                    i > 0 && detail::IsAsciiLetter(static_cast<unsigned char>(src[i - 1])) ? 1 : 0;
                ends &= (m.letter << 1) | previous;
                while (ends != 0) {
                    const auto e = static_cast<std::size_t>(__builtin_ctzll(ends));
                    ends &= ends - 1;
                    // The word starts after the nearest non-letter before it, if that is a delimiter. If
                    // it is none, the word runs on before it and holds a non-letter: no reserved word.
                    const std::uint64_t lower = nonLetter & ((std::uint64_t{1} << e) - 1);
                    std::size_t hit;
                    std::size_t start = 0;
                    if (lower != 0) [[likely]] {
                        const auto k = static_cast<std::size_t>(63 - __builtin_clzll(lower));
                        start = k + 1;
                        const WordKey key(window + start, e - start);
                        hit = kIsDelimiter[static_cast<unsigned char>(window[k])] &
                              index_.ContainsKey(key.low, key.high);
                    } else {
                        // Begun before this window: looked up in the source.
                        hit = index_.Contains(std::string_view(src + wordSrc, i + e - wordSrc)) ? 1 : 0;
                    }
                    // Write the window through the word's end and mark the word up, if reserved; if not,
                    // the copy lies beyond p and is written again later.
                    std::memcpy(p, window + copied, 64);
                    const std::size_t through = e + (e < len ? 1 : 0);  // no delimiter at the line's end
                    p += (through - copied) * hit;
                    copied += (through - copied) * hit;
                    makeBold(lower != 0 ? through - start : outPos() - wordOut, hit);
                    reserve(n - i - copied + kSlack);
                }
            }
            std::memcpy(p, window + copied, 64);
            p += stop - copied;
            // The pending word now starts after the last delimiter, or runs on from before.
            if (const std::uint64_t fresh = nonLetter & ~((std::uint64_t{1} << from) - 1); fresh != 0) {
                const auto k = static_cast<std::size_t>(63 - __builtin_clzll(fresh));
                wordSrc = i + k + (kIsDelimiter[static_cast<unsigned char>(window[k])] ? 1 : 0);
                wordOut = outPos() - (i + stop - wordSrc);
            }
            if (stop == len) {
                i += len;
                break;
            }

            // An other byte, at j.
            std::size_t j = i + stop;
            OtherByte(j);
            ++j;
            if (j >= i + len) {  // a character of several bytes may reach past the window
                i = j;
                break;
            }
            from = j - i;
            others &= ~((std::uint64_t{1} << from) - 1);
            reserve(n - j + kSlack);
        }
    }

    if (InLineComment) {
        InLineComment = false;
        reserve(kMaxStepOutput);
        put(comment().commOff);
    }
    text.SetSize(outPos());
}

std::string TParserEngine::OutputNameFor(const std::string& sourceName, bool rtf) {
    return sourceName + (rtf ? ".rtf" : ".htm");
}

// Document layout: start, (RTF: one space, so the first line cannot run into the start's last control
// word), every line highlighted with its line end, a comment left open closed, the end.
template <class Sink>
void TParserEngine::WriteDocument(SourceReader& reader, Sink& sink) {
    Utf8Source = reader.Utf8();
    ResetState();
    const auto& f = Fragments();
    OutputBuffer& buf = sink.Buffer();
    buf.Append(f.textStart);
    if (RtfOutput) buf.Append(' ');
    // The line end after each line: the format's own, then CR LF.
    std::string lineEnd{f.newLine};
    lineEnd += "\r\n";
    std::string_view src;
    while (reader.NextLine(src)) {
        AppendParsed(src, buf);
        buf.Append(lineEnd);
        sink.Flushed();
    }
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
    SourceReader reader = SourceReader::FromMemory(source);
    MemorySink sink;
    sink.buffer.Grow(0, source.size() * 2 + 1024);
    WriteDocument(reader, sink);
    return std::string(sink.buffer.View());
}

void TParserEngine::ConvertFile(const std::string& sourceName, const std::string& outputName) {
    SourceReader reader = SourceReader::OpenFile(sourceName);
    SafeFile out(outputName);
    WriteDocument(reader, out.Writer());
    out.Commit();
}

void TParserEngine::ConvertFileTo(const std::string& sourceName, int fd, const std::string& outputLabel) {
    SourceReader reader = SourceReader::OpenFile(sourceName);
    FdWriter out(fd, outputLabel);
    WriteDocument(reader, out);
    out.Flush();
}

}  // namespace vornikel
