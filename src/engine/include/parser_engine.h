// The conversion engine: Pascal source lines in, highlighted RTF or HTML out.
//
// TParserEngine carries the whole state of a conversion: the output format, the reserved-word table and
// the lexical flags that carry block comments from line to line. The window class derives from it, so
// the window and the command-line converter run the very same code. Nothing here knows Qt.
//
//   ParseString   one line -> one highlighted line (line_highlighter.h, with markup from markup.h and
//                 words from reserved_words.h)
//   (a document's markup: markup.h, made by each format's writer from the kinds of kinds.h and the look;
//   documents read as Free Pascal reads them: pascal_scanner.h yields runs, run_writer.h prints them)
//   ConvertFile   one source file -> one document beside it (source_reader.h in, safe_file.h out)
//   ConvertIfText any source (a file or standard input) -> any destination (a file or standard output)
//   IsAsciiFile   the quick text test of a file's first bytes (text_test.h)
//   ReadSourceIfText, WriteDocumentBytes
//                 ConvertIfText's reading and writing apart, for a converter that makes its documents
//                 itself (a PDF drawn from the RTF document, say)
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_options.h"

namespace vornikel {

class TParserEngine {
public:
    // An engine ready to convert: the reserved-word table filled and the format chosen. Without the table
    // nothing would come out bold, so every converter that does not fill it itself starts here.
    explicit TParserEngine(const DocumentOptions& options);
    // An empty table and HTML, until the owner calls MaakPascalLijst (the window does, as it is made).
    TParserEngine();
    TParserEngine(TParserEngine&&) noexcept;
    TParserEngine& operator=(TParserEngine&&) noexcept;
    virtual ~TParserEngine();

    // Output format: true for RTF, false for HTML (or the format SetOptions set last, where that is the
    // terminal's or LaTeX). With LineNumbers, the engine's given public face of
    // the document options: each conversion reads them once, through Options().
    bool RtfOutput = false;
    // The source being converted is UTF-8 (set per file by ConvertFile): the HTML start declares UTF-8
    // and RTF writes every non-ASCII character as a Unicode escape.
    bool Utf8Source = false;
    // Documents number their lines (DocumentOptions::lineNumbers).
    bool LineNumbers = false;

    // The document options the public fields stand for, and setting them all at once.
    // The look is checked when a document is written (a bad one throws LookError, look.h), its theme file
    // read once for as long as the look stays the same.
    DocumentOptions Options() const;
    void SetOptions(const DocumentOptions& options);

    // Reserved-word table, filled by MaakPascalLijst.
    std::vector<std::string> PascalLijst;

    // Lexical state.
    bool InString = false;
    bool InLineComment = false;
    bool InBraceComment = false;
    bool InStarComment = false;

    // Fills PascalLijst and the index the highlighter looks words up in.
    void MaakPascalLijst();

    // The engine's given interface, kept for callers of the classic operations one at a time: the
    // reserved-word test, the markup fragments of the current format (through the caller's string) and
    // the delimiter test. Conversions go through the fused highlighter and never call them; the tests
    // hold them to the documents.
    bool IsGereserveerd(const std::string& word) const;
    void TextStart(std::string& s) const;
    void TextStop(std::string& s) const;
    void BoldOn(std::string& s) const;
    void BoldOff(std::string& s) const;
    void CommOn(std::string& s) const;
    void CommOff(std::string& s) const;
    void NewLine(std::string& s) const;

    static bool IsSpace(unsigned char c) noexcept;

    // Highlights one line (no line end in it) into `out`, which is replaced.
    void ParseString(std::string_view line, std::string& out);
    std::string ParseString(std::string_view line) {
        std::string out;
        ParseString(line, out);
        return out;
    }

    // Clears all four lexical flags; done before every document.
    void ResetState() noexcept;

    // The document for a whole source held in memory (line ends, byte 26 and encoding as in a file).
    std::string ConvertText(std::string_view source);

    // Converts the file `sourceName` into `outputName`: written to a temporary file beside it and renamed
    // over it when complete. Throws IoError (io_error.h) naming the file and the system's reason.
    void ConvertFile(const std::string& sourceName, const std::string& outputName);
    // The text test (IsAsciiFile) and ConvertFile in one: false, with nothing written, when the source
    // is no text; else converted as ConvertFile does. The source is opened and read once for both.
    bool ConvertFileIfText(const std::string& sourceName, const std::string& outputName);

    // Where a source comes from: the file `name`, or, when `fd` is set, that open descriptor (standard
    // input) read to its end, called `name` in errors.
    struct Source {
        std::string name;
        int fd = -1;
    };
    // Where a document goes: the file `name`, written as ConvertFile writes it, or, when `fd` is set,
    // that open descriptor (standard output), called `name` in errors.
    // With `makeFolders`, missing folders above the file are made once the source is found to be text
    // (MakeFolders, make_folders.h); one that cannot be made is the IoError, naming that folder.
    // `heading`: written before the document once the source is found to be text (the name before each
    // of several documents on standard output).
    struct Destination {
        std::string name;
        int fd = -1;
        bool makeFolders = false;
        std::string heading = {};
    };
    // ConvertFileIfText for any source and destination. Nothing is written when the source is no text;
    // throws IoError as ConvertFile does. A file destination is left as it was when the source cannot be
    // read to its end; a descriptor destination (standard output) has then received the document as far
    // as the source was read, as a filter's output does, once a long stream's encoding was settled.
    bool ConvertIfText(const Source& source, const Destination& destination);

    // Whether the last LaTeX document holds a character that pdflatex cannot set: it compiles with lualatex.
    bool LastDocumentNeedsLuaLatex() const noexcept { return needsUnicodeTeX_; }

    // The document's name: the source name with the format's suffix appended.
    static std::string OutputNameFor(const std::string& sourceName, OutputFormat format);
    // The format's suffix: ".rtf", ".htm", ".ans" or ".tex".
    static std::string_view SuffixFor(OutputFormat format) noexcept;

private:
    template <class Sink>
    void WriteDocument(const DocumentOptions& options, class SourceReader& reader, Sink& sink);

    // The reserved-word index and ParseString's line buffer: the highlighter's own types, kept out of
    // this header so that the window and the command line see only the engine's public face.
    struct Internals;
    std::unique_ptr<Internals> internals_;
    // The rest of the document options, which have no public field of their own.
    Highlighting highlighting_ = Highlighting::kClassic;
    PascalDialect dialect_ = PascalDialect::kDelphi;
    bool fragment_ = false;
    bool inlineCss_ = false;
    OutputFormat runFormat_ = OutputFormat::kHtml;  // the terminal's or LaTeX, where RtfOutput is false
    AnsiColours ansiColours_ = AnsiColours::k256;
    bool wrap_ = true;
    bool needsUnicodeTeX_ = false;
    Look look_;
    // Counts the changes of the options above, so that a line's highlighting need not compare them.
    std::uint32_t optionsVersion_ = 0;
};

// The rules of the style block of the HTML documents these options give (the look, line numbers and the
// Pascal reading change them), as the document writes them, for a page that holds class-based fragments.
// The format, fragment and inlineCss do not matter. Throws LookError for a bad look.
std::string StyleRulesOf(const DocumentOptions& options);
// The definitions a LaTeX document needs in its preamble for the listings these options give (the look,
// line numbers and wrapping change them), as a whole document holds them. Throws LookError for a bad look.
std::string LatexDefinitionsOf(const DocumentOptions& options);

// A whole source (the file, or the descriptor read to its end) as bytes, for ConvertText: empty when
// ConvertIfText's text test says it is no text. Throws IoError naming the source as ConvertIfText does.
std::optional<std::string> ReadSourceIfText(const TParserEngine::Source& source);
// Writes a document's bytes as ConvertIfText writes a document: through the descriptor when it is set,
// else (its missing folders made when asked) to a temporary file beside the file, renamed over it when
// complete. Throws IoError naming the file; no half-written file is left.
void WriteDocumentBytes(const TParserEngine::Destination& destination, std::string_view bytes);

}  // namespace vornikel
