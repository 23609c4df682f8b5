// RTF's writer of a document's markup: a font table of one font, a colour table in the order of the
// kinds' colour slots (kinds.h), and for each kind a \plain run in its colour and attributes.
#include <string>

#include "markup.h"
#include "style.h"

namespace vornikel::markup {

namespace {

constexpr std::string_view kRtfStop = "\\par }";

std::string Attributes(const look::KindLook& k) {
    return std::string(k.bold ? "\\b" : "") + (k.italic ? "\\i" : "") + (k.underline ? "\\ul" : "");
}

}  // namespace

void WriteRtfMarkup(DocumentMarkup::Parts& parts, const DocumentOptions& options, const look::Style& given,
                    bool classic) {
    look::Style style = given;
    look::ForWhitePaper(style);
    const std::string font = options.look.font.empty() ? "Courier New" : options.look.font;
    const int halfPoints = options.look.halfPoints;
    // Checked before any run (CheckLook); here again, as the last place before the markup.
    if (!look::IsSafeFontName(font)) throw LookError(LookError::Kind::kBadFont, font);
    if (halfPoints < kLeastHalfPoints || halfPoints > kMostHalfPoints) {
        throw LookError(LookError::Kind::kBadSize, std::to_string(halfPoints));
    }

    // The classic documents' colour table ends after the colours they use: the text's and the comments',
    // then the line numbers' (used or not) when numbered or read as Pascal, then the Pascal kinds'. Their
    // reserved words have no colour of their own and stay in the text's.
    std::size_t slots = kinds::kCount;
    if (classic) slots = options.highlighting == Highlighting::kPascal ? 7 : options.lineNumbers ? 3 : 2;
    const auto slotOf = [&](LookKind kind) { return classic && !style[kind].colour ? 0 : kinds::Of(kind).rtfSlot; };

    const std::string fs = "\\plain\\f0\\fs" + std::to_string(halfPoints) + "\\cf";
    const std::string_view plain = parts.Keep(fs + "0" + Attributes(style[LookKind::kPlain]) + " ");
    std::array<RunMarkup, kinds::kCount> markup{};
    for (const kinds::Row& row : kinds::kTable) {
        if (row.look == LookKind::kPlain) continue;
        markup[static_cast<std::size_t>(row.look)] = {
            parts.Keep(fs + std::to_string(slotOf(row.look)) + Attributes(style[row.look]) + " "), plain};
    }

    std::string colours;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const LookKind kind = kinds::kRtfSlotOrder[slot];
        // A kind without a colour of its own has the text's (black where the text has none).
        const std::uint32_t c = style[kind].colour.value_or(style[LookKind::kPlain].colour.value_or(0));
        colours += "\\red" + std::to_string(c >> 16) + "\\green" + std::to_string((c >> 8) & 0xff) + "\\blue" +
                   std::to_string(c & 0xff) + ";";
    }
    Fragments& f = parts.fragments;
    f.textStart =
        parts.Keep("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern " + font + ";}}{\\colortbl" +
                   colours + "}\\deflang1043\\pard" + std::string(plain.substr(0, plain.size() - 1)));
    f.textStop = kRtfStop;
    f.newLine = kRtfNewLine;
    for (std::size_t r = 0; r < kRunMarkups; ++r) {
        parts.runs[r] = markup[static_cast<std::size_t>(kinds::LookOf(static_cast<pascal::RunKind>(r)))];
    }
    const auto of = [&](LookKind k) { return markup[static_cast<std::size_t>(k)]; };
    f.boldOn = of(LookKind::kReserved).on;
    f.boldOff = of(LookKind::kReserved).off;
    f.commOn = of(LookKind::kComment).on;
    f.commOff = of(LookKind::kComment).off;
    if (options.lineNumbers) {
        f.numberOn = of(LookKind::kLineNumber).on;
        f.numberOff = of(LookKind::kLineNumber).off;
    }
}

}  // namespace vornikel::markup
