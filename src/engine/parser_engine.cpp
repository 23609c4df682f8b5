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
    // The line end after each line: the format's own, then CR LF; padded for a fixed-size copy.
    static_assert(std::max(markup::kRtfNewLine.size(), markup::kHtmlNewLine.size()) + 2 <= OutputBuffer::kShort);
    std::array<char, OutputBuffer::kShort> lineEnd{};
    const std::size_t lineEndSize = f.newLine.size() + 2;
    f.newLine.copy(lineEnd.data(), f.newLine.size());
    lineEnd[lineEndSize - 2] = '\r';
    lineEnd[lineEndSize - 1] = '\n';
    const detail::LineFunction highlight = detail::PickHighlighter(RtfOutput, Utf8Source);
    detail::LexFlags flags;  // all clear
    std::string_view src;
    while (reader.NextLine(src)) {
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

bool TParserEngine::ConvertFileIfText(const std::string& sourceName, const std::string& outputName) {
    std::optional<SourceReader> reader = SourceReader::OpenText(sourceName);
    if (!reader) return false;
    SafeFile out(outputName);
    WriteDocument(*reader, out.Writer());
    out.Commit();
    return true;
}

void TParserEngine::ConvertFileTo(const std::string& sourceName, int fd, const std::string& outputLabel) {
    SourceReader reader = SourceReader::OpenFile(sourceName);
    FdWriter out(fd, outputLabel);
    WriteDocument(reader, out);
    out.Flush();
}

}  // namespace vornikel
