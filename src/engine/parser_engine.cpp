#include "parser_engine.h"

#include <array>
#include <cstdint>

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

// Bytes the highlighter must look at one by one; all others are copied in runs. Delimiters end a word,
// the apostrophe toggles strings, and each format adds the bytes it escapes.
enum Mode { kHtml, kRtf, kRtfUtf8, kModes };
constexpr std::array<std::array<bool, 256>, kModes> kSpecial = [] {
    std::array<std::array<bool, 256>, kModes> t{};
    for (auto& row : t) {
        row = kIsDelimiter;
        row['\''] = true;
    }
    for (const char c : std::string_view("<>&")) t[kHtml][static_cast<unsigned char>(c)] = true;
    for (int c = 0x80; c < 0x100; ++c) t[kRtfUtf8][c] = true;
    return t;
}();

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

void AppendUnicodeEscape(std::uint32_t unit, std::string& out) {
    // RTF's \u takes a signed 16-bit value; '?' is the stand-in for readers without Unicode.
    const int value = static_cast<std::int16_t>(static_cast<std::uint16_t>(unit));
    out += "\\u";
    out += std::to_string(value);
    out += '?';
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

// A word has ended; it stands in `out` from `outStart` on and is `word` in the source. Outside strings
// and comments (or at a comment's opening, where the caller has checked), a reserved word is made bold,
// the delimiter that ended it included.
void TParserEngine::WordEnd(std::string_view word, std::size_t outStart, std::string& out, bool checkFlags) {
    if (checkFlags && (InString || InLineComment || InBraceComment || InStarComment)) return;
    // The source word decides: an escaped byte adds '&' or '\', which no reserved word holds, so the
    // escaped and the source word are reserved alike.
    if (!index_.Contains(TrimmedWord(word))) return;
    const auto& f = Fragments();
    out.insert(outStart, f.boldOn);
    out += f.boldOff;
}

void TParserEngine::AppendUtf8AsRtf(std::string_view s, std::size_t& i, std::string& out) const {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8SequenceAt(s, i, cp);
    if (len == 0) {
        // Not UTF-8 after all: keep the byte, as the code page's character.
        static constexpr char kHex[] = "0123456789abcdef";
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += "\\'";
        out += kHex[c >> 4];
        out += kHex[c & 15];
        return;
    }
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        AppendUnicodeEscape(0xD800 + (cp >> 10), out);
        AppendUnicodeEscape(0xDC00 + (cp & 0x3FF), out);
    } else {
        AppendUnicodeEscape(cp, out);
    }
    i += len - 1;
}

void TParserEngine::ParseString(std::string_view s, std::string& out) {
    out.clear();
    const auto& f = Fragments();
    const Mode mode = !RtfOutput ? kHtml : (Utf8Source ? kRtfUtf8 : kRtf);
    const auto& special = kSpecial[mode];
    const std::size_t n = s.size();

    InLineComment = false;
    InString = false;
    std::size_t wordSrc = 0;  // where the pending word starts in the source
    std::size_t wordOut = 0;  // and in the output

    std::size_t i = 0;
    while (i < n) {
        // Bytes that only join the pending word are copied as one run.
        std::size_t j = i;
        while (j < n && !special[static_cast<unsigned char>(s[j])]) ++j;
        if (j > i) {
            out.append(s.data() + i, j - i);
            i = j;
            if (i == n) {
                WordEnd(s.substr(wordSrc), wordOut, out, true);
                break;
            }
        }

        const unsigned char c = static_cast<unsigned char>(s[i]);
        const bool inComment = InLineComment || InBraceComment || InStarComment;
        if (c == '\'' && !inComment) InString = !InString;

        // A comment opens: the pending word is closed first, so the opening characters lie inside the
        // comment markup. Comments do not nest: an opening inside one is plain comment text.
        if (!InString && !inComment) {
            const bool next = i + 1 < n;
            const bool brace = c == '{';
            const bool star = c == '(' && next && s[i + 1] == '*';
            const bool line = c == '/' && next && s[i + 1] == '/';
            if (brace || star || line) {
                if (brace) InBraceComment = true;
                if (star) InStarComment = true;
                if (line) InLineComment = true;
                WordEnd(s.substr(wordSrc, i - wordSrc), wordOut, out, false);
                out += f.commOn;
                wordSrc = i;
                wordOut = out.size();
            }
        }

        if (mode == kHtml) {
            switch (c) {
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '&': out += "&amp;"; break;
                default: out += static_cast<char>(c);
            }
        } else if (mode == kRtfUtf8 && c >= 0x80) {
            AppendUtf8AsRtf(s, i, out);  // moves i to the sequence's last byte
        } else {
            if (c == '\\' || c == '{' || c == '}') out += '\\';
            out += static_cast<char>(c);
        }

        if (kIsDelimiter[c] || i + 1 == n) {
            WordEnd(s.substr(wordSrc, i + 1 - wordSrc), wordOut, out, true);
            wordSrc = i + 1;
            wordOut = out.size();
        }

        if (!InString && ((InBraceComment && c == '}') ||
                          (InStarComment && c == ')' && i > 0 && s[i - 1] == '*'))) {
            out += f.commOff;
            InBraceComment = InStarComment = false;
        }
        ++i;
    }

    if (InLineComment) {
        InLineComment = false;
        out += f.commOff;
    }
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
    std::string line;
    std::string_view src;
    while (reader.NextLine(src)) {
        ParseString(src, line);
        buf += line;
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
