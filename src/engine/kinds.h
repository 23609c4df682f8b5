// The kinds of text a document tells apart, in one table: for each, the runs of the Pascal reading drawn
// in it, its entry in a look (style.h), its HTML class, its place in RTF's colour table, the text
// style of a colour theme that gives its look and its name in LaTeX's macros. The format writers (markup_html.cpp,
// markup_rtf.cpp), the looks (look.cpp) and the run writer (run_writer.h) take these from here, so that a new kind is a
// row and a new format a column and a writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "look.h"

namespace vornikel {

namespace pascal {

// What the Pascal reading yields (pascal_scanner.h), run by run.
enum class RunKind : std::uint8_t {
    kPlain,          // identifiers, operators, white space
    kReserved,       // a word the mode reserves
    kDirectiveWord,  // a word that acts as a directive where it stands: `overload`, `read` in a property
    kComment,
    kDirective,  // a compiler directive: {$...} or (*$...*)
    kString,
    kNumber,
    kAsm,  // the body of an asm block
};
inline constexpr std::size_t kRunKinds = 8;

}  // namespace pascal

namespace kinds {

using pascal::RunKind;

constexpr std::uint32_t Bit(RunKind r) noexcept { return std::uint32_t{1} << static_cast<unsigned>(r); }

struct Row {
    LookKind look;                // the look's entry it is drawn in
    std::uint32_t runs;           // the run kinds drawn in it, as bits (Bit); line numbers are no run
    std::string_view htmlClass;   // span.CLASS in HTML's style block
    int rtfSlot;                  // its colour in RTF's colour table: the classic documents' order first
    std::string_view themeStyle;  // the text style (or editor colour) of a KDE colour theme
    bool pascalOnly;              // only the Pascal reading tells it apart
    std::string_view latexName;   // \VkNAME{...} in LaTeX (latex_writer.h): letters only
};

// In the order of LookKind. Directive words look like reserved words.
inline constexpr std::array<Row, 8> kTable = {{
    {LookKind::kPlain, Bit(RunKind::kPlain), "plain", 0, "Normal", false, "Plain"},
    {LookKind::kReserved, Bit(RunKind::kReserved) | Bit(RunKind::kDirectiveWord), "keyword", 7, "Keyword", false,
     "Keyword"},
    {LookKind::kComment, Bit(RunKind::kComment), "comment", 1, "Comment", false, "Comment"},
    {LookKind::kDirective, Bit(RunKind::kDirective), "directive", 3, "Preprocessor", true, "Directive"},
    {LookKind::kString, Bit(RunKind::kString), "string", 4, "String", true, "String"},
    {LookKind::kNumber, Bit(RunKind::kNumber), "number", 5, "DecVal", true, "Number"},
    {LookKind::kAsm, Bit(RunKind::kAsm), "asm", 6, "Others", true, "Asm"},
    {LookKind::kLineNumber, 0, "lineno", 2, "LineNumbers", false, "LineNumber"},
}};
inline constexpr std::size_t kCount = kTable.size();

constexpr const Row& Of(LookKind k) noexcept { return kTable[static_cast<std::size_t>(k)]; }

// The look a run kind is drawn in.
constexpr LookKind LookOf(RunKind r) noexcept {
    for (const Row& row : kTable) {
        if ((row.runs & Bit(r)) != 0) return row.look;
    }
    return LookKind::kPlain;
}

// The kinds in the order of RTF's colour table.
inline constexpr std::array<LookKind, kCount> kRtfSlotOrder = [] {
    std::array<LookKind, kCount> order{};
    for (const Row& row : kTable) order[static_cast<std::size_t>(row.rtfSlot)] = row.look;
    return order;
}();

// The table's promises: rows in LookKind's order, every run kind in exactly one row, every colour slot
// taken once.
static_assert([] {
    std::uint32_t runs = 0, slots = 0;
    for (std::size_t k = 0; k < kCount; ++k) {
        if (static_cast<std::size_t>(kTable[k].look) != k || (runs & kTable[k].runs) != 0) return false;
        runs |= kTable[k].runs;
        slots |= std::uint32_t{1} << kTable[k].rtfSlot;
    }
    return runs == (std::uint32_t{1} << pascal::kRunKinds) - 1 && slots == (std::uint32_t{1} << kCount) - 1;
}());

}  // namespace kinds
}  // namespace vornikel
