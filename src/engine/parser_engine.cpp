#include "parser_engine.h"

#include <algorithm>
#include <array>

#include "byte_classes.h"
#include "io_error.h"
#include "line_highlighter.h"
#include "safe_file.h"
#include "source_reader.h"

namespace vornikel {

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

bool TParserEngine::IsSpace(unsigned char c) noexcept { return detail::kIsDelimiter[c]; }

void TParserEngine::ResetState() noexcept {
    InString = InLineComment = InBraceComment = InStarComment = false;
}

namespace {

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
    detail::PickHighlighter(RtfOutput, Utf8Source)(s, line_, index_, flags);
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
    const detail::LineFunction highlight = detail::PickHighlighter(RtfOutput, Utf8Source);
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
