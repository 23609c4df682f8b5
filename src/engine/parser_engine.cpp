#include "parser_engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "io_error.h"
#include "safe_file.h"
#include "source_reader.h"

namespace vornikel {

namespace {

constexpr std::string_view kDelimiters{"\t\n\r\x1a ()./;[\\]{}", 15};

constexpr std::array<bool, 256> kIsDelimiter = [] {
    std::array<bool, 256> t{};
    for (const char c : kDelimiters) t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// How the highlighter treats each byte. Plain bytes only join the pending word and are copied in runs;
// a simple delimiter ends the word and changes no state; everything else (comment and string
// characters, bytes the format escapes) takes the full path.
enum ByteClass : unsigned char { kPlain, kSimpleDelimiter, kOther };
enum Mode { kHtml, kRtf, kRtfUtf8, kModes };
constexpr std::array<std::array<ByteClass, 256>, kModes> kClasses = [] {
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

// The delimiters that TrimWord removes from a word's end. A pending word is its core (bytes since the last
// delimiter, none of them a delimiter) plus the delimiter that ended it, so it trims to its core exactly
// when that delimiter is one of these, and otherwise keeps a delimiter no reserved word contains.
constexpr bool IsTrimmedDelimiter(unsigned char c) noexcept { return c == ' ' || c == '.' || c == ';'; }

// Makes room for `need` more bytes after the first `used` bytes of `s`; returns the new data pointer.
// Capacity grows geometrically, but the size only by what is asked for, since resize() zero-fills: growing
// the size with the buffer made every line clear half a document. The output is written through plain
// local pointers: a member or a reference would be reloaded after every byte, as a char store may alias
// anything.
char* GrowOutput(std::string& s, std::size_t used, std::size_t need) {
    const std::size_t want = used + need;
    if (s.capacity() < want) s.reserve(std::max(want, s.capacity() * 2));
    s.resize(want);
    return s.data();
}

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
    out.clear();
    AppendParsed(s, out);
}

// One pass over the line. The pending word is tracked by where it starts in the source and in the
// output; when it ends outside strings and comments and is reserved, the bold markup is put around it
// there, its delimiter included. Plain bytes are copied as they are scanned and simple delimiters skip
// the full path: on Free Pascal's sources that took this loop from 12% to over half the speed of a plain
// escaping copy.
void TParserEngine::AppendParsed(std::string_view s, std::string& text) {
    const auto& f = Fragments();
    const Mode mode = !RtfOutput ? kHtml : (Utf8Source ? kRtfUtf8 : kRtf);
    const auto& cls = kClasses[mode];
    const PaddedBold& bold = kPaddedBold[RtfOutput ? 1 : 0];
    const std::size_t n = s.size();
    const char* const src = s.data();

    std::size_t start = text.size();
    char* base = text.data();
    char* p = base + start;
    char* limit = p;
    const auto reserve = [&](std::size_t need) {
        if (static_cast<std::size_t>(limit - p) < need) {
            const auto used = static_cast<std::size_t>(p - base);
            base = GrowOutput(text, used, need);
            p = base + used;
            limit = base + text.size();
        }
    };
    const auto put = [&](std::string_view v) {
        std::memcpy(p, v.data(), v.size());
        p += v.size();
    };

    InLineComment = false;
    InString = false;
    bool plainState = !InBraceComment && !InStarComment;  // no flag set: words may be reserved
    std::size_t wordSrc = 0;      // where the pending word starts in the source
    std::size_t wordOut = start;  // and in the output

    // The pending word s[wordSrc, coreEnd) has ended; `trims` says the delimiter after it (if any) is one
    // TrimWord removes, so that the word is reserved exactly when its core is.
    const auto endWord = [&](std::size_t coreEnd, bool trims) {
        if (plainState && trims && index_.Contains(std::string_view(src + wordSrc, coreEnd - wordSrc))) {
            // A reserved word, its delimiter included, is at most 15 bytes: fixed-size copies through
            // the slack behind p put the markup around it without a call.
            char* const word = base + wordOut;
            const auto len = static_cast<std::size_t>(p - word);
            char saved[16];
            std::memcpy(saved, word, 16);
            std::memcpy(word, bold.on, sizeof bold.on);
            std::memcpy(word + bold.onLen, saved, 16);
            std::memcpy(word + bold.onLen + len, bold.off, sizeof bold.off);
            p = word + bold.onLen + len + bold.offLen;
        }
    };
    const auto outPos = [&] { return static_cast<std::size_t>(p - base); };

    std::size_t i = 0;
    while (i < n) {
        reserve(n - i + kMaxStepOutput);
        unsigned char c = static_cast<unsigned char>(src[i]);
        if (cls[c] == kPlain) {
            do {
                *p++ = static_cast<char>(c);
                if (++i == n) break;
                c = static_cast<unsigned char>(src[i]);
            } while (cls[c] == kPlain);
            if (i == n) {
                endWord(n, true);
                break;
            }
        }
        if (cls[c] == kSimpleDelimiter) {
            *p++ = static_cast<char>(c);
            if (i > wordSrc) endWord(i, IsTrimmedDelimiter(c));
            // Delimiters that follow (indentation, mostly) each end an empty word: nothing to look up.
            while (++i < n && cls[static_cast<unsigned char>(src[i])] == kSimpleDelimiter) *p++ = src[i];
            wordSrc = i;
            wordOut = outPos();
            continue;
        }

        const bool inComment = InLineComment || InBraceComment || InStarComment;
        if (c == '\'' && !inComment) {
            InString = !InString;
            plainState = !InString;
        }

        // A comment opens: the pending word is closed first, so the opening characters lie inside the
        // comment markup. Comments do not nest: an opening inside one is plain comment text.
        if (!InString && !inComment) {
            const bool next = i + 1 < n;
            const bool brace = c == '{';
            const bool star = c == '(' && next && src[i + 1] == '*';
            const bool line = c == '/' && next && src[i + 1] == '/';
            if (brace || star || line) {
                endWord(i, true);
                InBraceComment = brace;
                InStarComment = star;
                InLineComment = line;
                plainState = false;
                put(f.commOn);
                wordSrc = i;
                wordOut = outPos();
            }
        }

        if (mode == kHtml) {
            switch (c) {
                case '<': put("&lt;"); break;
                case '>': put("&gt;"); break;
                case '&': put("&amp;"); break;
                default: *p++ = static_cast<char>(c);
            }
        } else if (mode == kRtfUtf8 && c >= 0x80) {
            p += PutUtf8AsRtf(s, i, p);  // moves i to the character's last byte
        } else {
            if (c == '\\' || c == '{' || c == '}') *p++ = '\\';
            *p++ = static_cast<char>(c);
        }

        if (kIsDelimiter[c]) {
            endWord(i, IsTrimmedDelimiter(c));
            wordSrc = i + 1;
            wordOut = outPos();
        } else if (i + 1 == n) {
            endWord(n, true);
        }

        if (!InString && ((InBraceComment && c == '}') ||
                          (InStarComment && c == ')' && i > 0 && src[i - 1] == '*'))) {
            put(f.commOff);
            InBraceComment = InStarComment = false;
            plainState = true;
            wordOut = outPos();
        }
        ++i;
    }

    if (InLineComment) {
        InLineComment = false;
        reserve(kMaxStepOutput);
        put(f.commOff);
    }
    text.resize(outPos());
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
    std::string& buf = sink.Buffer();
    buf += f.textStart;
    if (RtfOutput) buf += ' ';
    std::string_view src;
    while (reader.NextLine(src)) {
        AppendParsed(src, buf);
        buf += f.newLine;
        buf += "\r\n";
        sink.Flushed();
    }
    if (InBraceComment || InStarComment) buf += f.commOff;
    buf += f.textStop;
    buf += "\r\n";
    sink.Flushed();
}

namespace {
struct StringSink {
    std::string& Buffer() { return s; }
    void Flushed() {}
    std::string s;
};
}  // namespace

std::string TParserEngine::ConvertText(std::string_view source) {
    SourceReader reader = SourceReader::FromMemory(source);
    StringSink sink;
    sink.s.reserve(source.size() * 2 + 1024);
    WriteDocument(reader, sink);
    return std::move(sink.s);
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
