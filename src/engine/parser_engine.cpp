#include "parser_engine.h"

#include <algorithm>
#include <array>
#include <optional>

#include "byte_classes.h"
#include "classic_reader.h"
#include "io_error.h"
#include "latex_writer.h"
#include "line_highlighter.h"
#include "make_folders.h"
#include "pascal_scanner.h"
#include "run_writer.h"
#include "safe_file.h"
#include "source_reader.h"
#include "style.h"
#include "terminal_writer.h"

namespace vornikel {

struct TParserEngine::Internals {
    ReservedWordIndex index;
    OutputBuffer line;  // ParseString's line before it is handed out

    // The markup of the last document's options, built again only when they change; the look's style
    // resolved again (its theme file read) only when the look changes.
    struct Built {
        DocumentOptions options;
        bool utf8;
        // The key of the engine's options (their change count and public fields) with which ParseString
        // last found this markup theirs; none when built for a document.
        std::uint64_t parseKey = ~std::uint64_t{0};
        markup::DocumentMarkup markup;
        detail::LineMarkup line;
        pascal::PaddedStyles runs;
        Built(const DocumentOptions& o, bool u, const look::Style& style)
            : options(o),
              utf8(u),
              markup(o, u, style),
              line(detail::MakeLineMarkup(markup.fragments())),
              runs(pascal::PadStyles(markup.runs())) {}
    };
    std::optional<Look> styleLook;
    look::Style style;
    std::unique_ptr<Built> built;

    const Built& MarkupFor(const DocumentOptions& options, bool utf8) {
        if (built && built->options == options && built->utf8 == utf8) return *built;
        StyleFor(options.look);
        built.reset();
        built = std::make_unique<Built>(options, utf8, style);
        return *built;
    }
    // The look's style; the classic one for the default look.
    const look::Style& StyleFor(const Look& look) {
        if (look == Look{}) return look::Classic();
        if (styleLook != look) {
            // The font and size are checked where the markup is built (DocumentMarkup).
            style = look::Resolve(look.style);
            styleLook = look;
        }
        return style;
    }
};

namespace {
template <class Internals>
const markup::Fragments& FragmentsOf(const TParserEngine& e, Internals& internals) {
    return internals.MarkupFor(e.Options(), e.Utf8Source).markup.fragments();
}
}  // namespace

TParserEngine::TParserEngine() : internals_(std::make_unique<Internals>()) {}

TParserEngine::TParserEngine(const DocumentOptions& options) : TParserEngine() {
    SetOptions(options);
    MaakPascalLijst();
}

TParserEngine::TParserEngine(TParserEngine&&) noexcept = default;
TParserEngine& TParserEngine::operator=(TParserEngine&&) noexcept = default;
TParserEngine::~TParserEngine() = default;

DocumentOptions TParserEngine::Options() const {
    return {.format = RtfOutput ? OutputFormat::kRtf : runFormat_,
            .lineNumbers = LineNumbers,
            .highlighting = highlighting_,
            .dialect = dialect_,
            .look = look_,
            .fragment = fragment_,
            .inlineCss = inlineCss_,
            .ansiColours = ansiColours_,
            .wrap = wrap_};
}

void TParserEngine::SetOptions(const DocumentOptions& options) {
    RtfOutput = options.format == OutputFormat::kRtf;
    LineNumbers = options.lineNumbers;
    const OutputFormat runFormat = IsRunFormat(options.format) ? options.format : OutputFormat::kHtml;
    if (highlighting_ != options.highlighting || dialect_ != options.dialect || fragment_ != options.fragment ||
        inlineCss_ != options.inlineCss || look_ != options.look || runFormat_ != runFormat ||
        ansiColours_ != options.ansiColours || wrap_ != options.wrap) {
        runFormat_ = runFormat;
        ansiColours_ = options.ansiColours;
        wrap_ = options.wrap;
        highlighting_ = options.highlighting;
        dialect_ = options.dialect;
        fragment_ = options.fragment;
        inlineCss_ = options.inlineCss;
        look_ = options.look;
        ++optionsVersion_;
    }
}

void TParserEngine::MaakPascalLijst() {
    const auto& words = ReservedWords();
    PascalLijst.assign(words.begin(), words.end());
    internals_->index = ReservedWordIndex(PascalLijst);
}

bool TParserEngine::IsGereserveerd(const std::string& word) const {
    std::string copy = word;
    TrimWord(copy);
    return internals_->index.Contains(copy);
}

void TParserEngine::TextStart(std::string& s) const { s = FragmentsOf(*this, *internals_).textStart; }
void TParserEngine::TextStop(std::string& s) const { s = FragmentsOf(*this, *internals_).textStop; }
void TParserEngine::BoldOn(std::string& s) const { s = FragmentsOf(*this, *internals_).boldOn; }
void TParserEngine::BoldOff(std::string& s) const { s = FragmentsOf(*this, *internals_).boldOff; }
void TParserEngine::CommOn(std::string& s) const { s = FragmentsOf(*this, *internals_).commOn; }
void TParserEngine::CommOff(std::string& s) const { s = FragmentsOf(*this, *internals_).commOff; }
void TParserEngine::NewLine(std::string& s) const { s = FragmentsOf(*this, *internals_).newLine; }

bool TParserEngine::IsSpace(unsigned char c) noexcept { return detail::kIsDelimiter[c]; }

void TParserEngine::ResetState() noexcept { InString = InLineComment = InBraceComment = InStarComment = false; }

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
    OutputBuffer& line = internals_->line;
    line.clear();
    // Asked at every line, so in one comparison: the options without public fields count their changes
    // (optionsVersion_), the public ones are taken as they stand. The markup is built again only when
    // the options changed since the last line.
    const std::uint64_t key = std::uint64_t{optionsVersion_} << 3 | std::uint64_t{RtfOutput} << 2 |
                              std::uint64_t{Utf8Source} << 1 | std::uint64_t{LineNumbers};
    const Internals::Built* built = internals_->built.get();
    const OutputFormat format = RtfOutput ? OutputFormat::kRtf : OutputFormat::kHtml;
    if (built == nullptr || built->parseKey != key) [[unlikely]] {
        DocumentOptions options = Options();
        options.format = format;  // a line is HTML or RTF, whatever format the documents have
        internals_->MarkupFor(options, Utf8Source);
        internals_->built->parseKey = key;
        built = internals_->built.get();
    }
    if (s.empty()) {  // a tenth of all lines: nothing to write, and strings and line comments end here
        InString = false;
        InLineComment = false;
        out.clear();
        return;
    }
    if (built->markup.Long()) [[unlikely]] {
        detail::PickHighlighter(format, Utf8Source, true)(&s, 1, line, internals_->index, flags, built->line, nullptr,
                                                          0);
    } else {
        detail::PickLineHighlighter(format, Utf8Source)(s, line, internals_->index, flags, built->line);
    }
    SetFlags(*this, flags);
    out.assign(line.data(), line.size());
}

std::string TParserEngine::OutputNameFor(const std::string& sourceName, OutputFormat format) {
    std::string name = sourceName;
    name += SuffixFor(format);
    return name;
}

std::string_view TParserEngine::SuffixFor(OutputFormat format) noexcept {
    switch (format) {
        case OutputFormat::kRtf: return ".rtf";
        case OutputFormat::kAnsi: return ".ans";
        case OutputFormat::kLatex: return ".tex";
        case OutputFormat::kHtml: break;
    }
    return ".htm";
}

namespace {

// The most lines the reader gives at once, and the most bytes of them: a batch is written out as a whole,
// and its document then stays small beside the sink's flushing size even where every byte takes markup.
constexpr std::size_t kLineBatch = 64;
constexpr std::size_t kLineBatchBytes = 4096;

// A source may decide its encoding late (source_reader.h), so that a large ASCII source is read once,
// where the document can still follow the decision. An RTF document differs between the encodings only
// in the lines with a byte from 128 up: the classic highlighter's document loop picks the mode again when
// the reader decides (the Pascal reading asks at the start). An HTML document differs only in its head,
// which names the character set: rewritten in place when the document goes to a file of its own
// (`headReplaceable`), whose bytes can still be moved, or never to be rewritten where it names none (a
// fragment's).
bool DecidesLate(const DocumentOptions& options, bool headReplaceable) noexcept {
    if (IsRunFormat(options.format)) return false;  // their writers take the encoding at the start
    if (options.lineNumbers) return false;          // the lines are counted first, which decides too
    if (options.format == OutputFormat::kRtf) return options.highlighting == Highlighting::kClassic;
    return headReplaceable;
}

std::size_t DigitsOf(std::size_t n) noexcept {
    std::size_t digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

// The document of a format written from runs (the terminal's, LaTeX): either reading's runs of each
// line through `writer`, which writes the frame and the line ends; each line after its number when
// asked, in `numberMarkup`.
template <class Sink, class Writer>
void WriteRunDocument(const DocumentOptions& options, SourceReader& reader, Sink& sink, Writer& writer,
                      const ReservedWordIndex& index, const markup::Fragments& numberMarkup) {
    OutputBuffer& buf = sink.Buffer();
    const std::size_t digits = options.lineNumbers ? DigitsOf(reader.LineCount()) : 1;
    writer.Begin(options.lineNumbers ? digits + 1 : 0);
    markup::NumberPrefix numbers(numberMarkup, digits);
    pascal::PascalState state = pascal::StartState(options.dialect);
    detail::LexFlags flags;
    classic::LineReader classicReader(index);
    const bool pascal = options.highlighting == Highlighting::kPascal;
    std::array<std::string_view, kLineBatch> lines;
    while (const std::size_t count = reader.NextLines(lines.data(), lines.size(), kLineBatchBytes)) {
        for (std::size_t k = 0; k < count; ++k) {
            writer.BeginLine();
            if (options.lineNumbers) buf.Append(numbers.Next(false));
            if (pascal) {
                pascal::ScanLine(lines[k], state, writer);
            } else {
                classicReader.Read(lines[k], flags, writer);
            }
            writer.EndLine();
            sink.Flushed();
        }
    }
    writer.End();
    sink.Flushed();
}

}  // namespace

// Document layout: start, (RTF: one space, so the first line cannot run into the start's last control
// word), every line highlighted with its line end, a comment left open closed, the end. With line
// numbers each line begins with its number.
template <class Sink>
void TParserEngine::WriteDocument(const DocumentOptions& options, SourceReader& reader, Sink& sink) {
    Utf8Source = reader.Utf8();
    ResetState();
    if (options.format == OutputFormat::kAnsi) {
        const terminal::TerminalLook look = terminal::MakeTerminalLook(
            internals_->StyleFor(options.look), options.ansiColours, !IsThemeFile(options.look.style));
        terminal::TerminalWriter writer(sink.Buffer(), look, Utf8Source);
        WriteRunDocument(options, reader, sink, writer, internals_->index, look.Numbers());
        return;
    }
    if (options.format == OutputFormat::kLatex) {
        const latex::LatexLook look =
            latex::MakeLatexLook(internals_->StyleFor(options.look), options, !IsThemeFile(options.look.style));
        latex::LatexWriter writer(sink.Buffer(), look, Utf8Source);
        WriteRunDocument(options, reader, sink, writer, internals_->index, look.Numbers());
        needsUnicodeTeX_ = writer.NeedsUnicodeEngine();
        return;
    }
    const Internals::Built& built = internals_->MarkupFor(options, Utf8Source);
    const markup::Fragments& f = built.markup.fragments();
    const bool longMarkup = built.markup.Long();
    OutputBuffer& buf = sink.Buffer();
    buf.Append(f.textStart);
    if (options.format == OutputFormat::kRtf) buf.Append(' ');
    // The line end after each line, padded for a fixed-size copy.
    const detail::PaddedLineEnd padded = detail::MakeLineEnd(f);
    const auto& lineEnd = padded.bytes;
    const std::size_t lineEndSize = padded.size;
    markup::NumberPrefix numbers(f, options.lineNumbers ? DigitsOf(reader.LineCount()) : 1);
    // The source's lines, taken from the reader in batches (SourceReader::NextLines): one call gives many,
    // each line's end found without waiting for the last one's.
    std::array<std::string_view, kLineBatch> lines;
    // The reader decided late, before the lines it just gave (DecidesLate): an HTML head that names the
    // character set is written again. RTF's classic loop picks its highlighter again itself.
    const auto decided = [&] {
        Utf8Source = reader.Utf8();
        if constexpr (requires { sink.ReplaceHead(std::size_t{}, std::string_view{}); }) {
            if (options.format == OutputFormat::kHtml) {
                const markup::DocumentMarkup now(options, Utf8Source, internals_->style);
                if (now.fragments().textStart != f.textStart)
                    sink.ReplaceHead(f.textStart.size(), now.fragments().textStart);
            }
        }
    };
    // Every line by itself: its number when asked (`inComment()`: a comment is open before it), what
    // `put` writes of it and its line end.
    const auto eachLine = [&](auto put, auto inComment) {
        while (const std::size_t count = reader.NextLines(lines.data(), lines.size(), kLineBatchBytes)) {
            if (reader.Utf8() != Utf8Source) [[unlikely]] {
                decided();
            }
            for (std::size_t k = 0; k < count; ++k) {
                if (options.lineNumbers) buf.Append(numbers.Next(inComment()));
                put(lines[k]);
                buf.AppendShort(lineEnd.data(), lineEndSize);
                sink.Flushed();
            }
        }
    };
    if (options.highlighting == Highlighting::kPascal) {
        // As Free Pascal reads the source: the scanner's runs through the format's writer. Each line's
        // markup is complete, so nothing is left open between lines or at the end.
        pascal::PascalState state = pascal::StartState(options.dialect);
        pascal::RunWriter writer(options.format, Utf8Source, buf, built.runs);
        eachLine([&](std::string_view line) { pascal::ScanLine(line, state, writer); }, [] { return false; });
        buf.Append(f.textStop);
        buf.Append("\r\n");
        sink.Flushed();
        return;
    }
    detail::LineFunction highlight = detail::PickHighlighter(options.format, Utf8Source, longMarkup);
    const ReservedWordIndex& index = internals_->index;
    detail::LexFlags flags;  // all clear
    if (!options.lineNumbers && !longMarkup) {
        // The common case: nothing between the lines but their ends. The lines that lie whole in the read
        // buffer go to the highlighter as they stand, which finds their ends itself; the rest (a line
        // across two reads, one longer than a stretch) in batches of lines.
        detail::TextFunction highlightText = detail::PickTextHighlighter(options.format, Utf8Source);
        for (;;) {
            if (const std::string_view text = reader.NextText(kLineBatchBytes); !text.empty()) {
                const std::size_t taken =
                    highlightText(text, buf, index, flags, built.line, lineEnd.data(), lineEndSize);
                sink.Flushed();
                if (taken < text.size()) {  // a byte 26 ends the source
                    reader.EndAt(text.data() + taken);
                    break;
                }
                continue;
            }
            const std::size_t count = reader.NextLines(lines.data(), lines.size(), kLineBatchBytes);
            if (count == 0) break;
            if (reader.Utf8() != Utf8Source) [[unlikely]] {  // decided late, before these lines
                decided();
                highlight = detail::PickHighlighter(options.format, Utf8Source);
                highlightText = detail::PickTextHighlighter(options.format, Utf8Source);
            }
            highlight(lines.data(), count, buf, index, flags, built.line, lineEnd.data(), lineEndSize);
            sink.Flushed();
        }
    } else {
        eachLine([&](std::string_view line) { highlight(&line, 1, buf, index, flags, built.line, nullptr, 0); },
                 [&] { return flags.inBraceComment || flags.inStarComment; });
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
    // The options are read once per document: the format never lives in two places during a run.
    const DocumentOptions options = Options();
    SourceReader reader = SourceReader::FromMemory(source, options.lineNumbers);
    MemorySink sink;
    sink.buffer.Grow(0, source.size() * 2 + 1024);
    WriteDocument(options, reader, sink);
    return std::string(sink.buffer.View());
}

void TParserEngine::ConvertFile(const std::string& sourceName, const std::string& outputName) {
    const DocumentOptions options = Options();
    SourceReader reader = SourceReader::OpenFile(sourceName, options.lineNumbers, DecidesLate(options, true));
    SafeFile out(outputName, !reader.InOneBuffer());
    WriteDocument(options, reader, out.Writer());
    out.Commit();
}

bool TParserEngine::ConvertFileIfText(const std::string& sourceName, const std::string& outputName) {
    return ConvertIfText({sourceName}, {outputName});
}

namespace {

// A document's destination: a descriptor written through, or a file written safely (safe_file.h), its
// missing folders made first when asked. `fill` writes the document into the writer it is given;
// `longWrite` as for SafeFile.
template <class Fill>
void WriteTo(const TParserEngine::Destination& destination, Fill fill, bool longWrite = false) {
    if (destination.fd >= 0) {
        FdWriter out(destination.fd, destination.name);
        fill(out);
        out.Flush();
        return;
    }
    if (destination.makeFolders) MakeFolders(FolderOf(destination.name));
    SafeFile out(destination.name, longWrite);
    fill(out.Writer());
    out.Commit();
}

}  // namespace

bool TParserEngine::ConvertIfText(const Source& source, const Destination& destination) {
    const DocumentOptions options = Options();
    // A bad look is reported where the document is written, after the text test, as for any document.
    const auto headNamesEncoding = [&] {
        try {
            const std::string_view head = internals_->MarkupFor(options, false).markup.fragments().textStart;
            return markup::DocumentMarkup(options, true, internals_->style).fragments().textStart != head;
        } catch (const LookError&) {
            return true;
        }
    };
    const bool late = DecidesLate(options, destination.fd < 0 || (options.format == OutputFormat::kHtml &&
                                                                  !options.lineNumbers && !headNamesEncoding()));
    std::optional<SourceReader> reader = source.fd >= 0
                                             ? SourceReader::ReadText(source.fd, source.name, options.lineNumbers, late)
                                             : SourceReader::OpenText(source.name, options.lineNumbers, late);
    if (!reader) return false;
    WriteTo(
        destination,
        [&](FdWriter& out) {
            out.Buffer().Append(destination.heading);
            WriteDocument(options, *reader, out);
        },
        !reader->InOneBuffer());
    return true;
}

std::optional<std::string> ReadSourceIfText(const TParserEngine::Source& source) {
    return SourceReader::ReadWholeIfText(source.name, source.fd);
}

void WriteDocumentBytes(const TParserEngine::Destination& destination, std::string_view bytes) {
    WriteTo(destination, [&](FdWriter& out) { out.Write(bytes); });
}

std::string LatexDefinitionsOf(const DocumentOptions& options) {
    const bool builtIn = !IsThemeFile(options.look.style);
    const look::Style style = options.look != Look{} ? look::Resolve(options.look.style) : look::Classic();
    return latex::MakeLatexLook(style, options, builtIn).definitions;
}

}  // namespace vornikel
