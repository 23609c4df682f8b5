// What a document looks like, as one value carried from the options of the window or the command line to
// the highlighter: the format and the choices made beside it. The defaults give the classic documents.
#pragma once

#include <cstdint>
#include <string_view>

#include "look.h"

namespace vornikel {

// RTF and HTML are the classic formats; the terminal's (ANSI escapes) and LaTeX are written from the
// runs of either reading.
enum class OutputFormat { kHtml, kRtf, kAnsi, kLatex };
constexpr bool IsRunFormat(OutputFormat f) noexcept { return f == OutputFormat::kAnsi || f == OutputFormat::kLatex; }

// The colours a terminal document uses: the 16 named ones, the 256 of xterm, or 24-bit.
enum class AnsiColours : std::uint8_t { k16, k256, kTrueColour };

// How the source is read: by the classic highlighter (bold reserved words, blue italic comments), or as
// Free Pascal reads it, with directive words, compiler directives, strings, numbers and asm bodies told
// apart in a dialect's reserved words.
enum class Highlighting { kClassic, kPascal };

// The dialect a Pascal reading starts in, as the compiler's -M option sets it; a {$mode ...} in the
// source switches it where it stands.
enum class PascalDialect : std::uint8_t { kDelphi, kObjFpc, kFpc, kTp };

// The dialects by the names the compiler gives its modes, for command lines and menus.
struct PascalDialectName {
    PascalDialect dialect;
    std::string_view name;
};
inline constexpr PascalDialectName kPascalDialects[] = {{PascalDialect::kDelphi, "delphi"},
                                                        {PascalDialect::kObjFpc, "objfpc"},
                                                        {PascalDialect::kFpc, "fpc"},
                                                        {PascalDialect::kTp, "tp"}};

struct DocumentOptions {
    OutputFormat format = OutputFormat::kHtml;
    // Each line begins with its number, right-aligned to the widest, and a space, outside any comment or
    // bold markup.
    bool lineNumbers = false;
    Highlighting highlighting = Highlighting::kClassic;
    PascalDialect dialect = PascalDialect::kDelphi;  // read when highlighting is kPascal
    // Font, size and colour style (look.h); the default is the classic look.
    Look look{};
    // HTML only (RTF ignores them). `fragment`: the highlighted <pre> block alone, without the document
    // around it (no head, style block or character set), for pasting into a page or a mail. `inlineCss`:
    // each style on its element (style="...") instead of classes and a style block; with `fragment` the
    // <pre> carries the font, size and colours itself, so the block keeps its look wherever it goes.
    bool fragment = false;
    bool inlineCss = false;
    // The terminal's format only: its colours.
    AnsiColours ansiColours = AnsiColours::k256;
    // LaTeX only: lines longer than the listing's width go on below a mark (false: kept whole, running
    // into the margin). `fragment` gives the listing alone there too.
    bool wrap = true;

    friend bool operator==(const DocumentOptions&, const DocumentOptions&) = default;
};

}  // namespace vornikel
