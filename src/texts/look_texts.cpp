/*
 * Builds the Dutch sentences for a rejected font, size, style or theme, and for colours replaced
 * on white paper. The rejected value or style name passes through QuotedName, so control
 * characters in it cannot break the line. The style names offered come from kBuiltInStyles, while
 * the size limits are written out in the sentence itself.
 */
#include "look_texts.h"

#include "io_error.h"
#include "run_texts.h"

namespace vornikel::texts {

namespace {
// Sets " of " before the last name and a comma before those in between: three names a, b and c
// give "a, b of c", and a single name stands alone.
std::string StyleList() {
    std::string list;
    const std::size_t n = std::size(kBuiltInStyles);
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0) list += k + 1 == n ? " of " : ", ";
        list += kBuiltInStyles[k];
    }
    return list;
}
}  // namespace

std::string LookErrorText(const LookError& error) {
    const std::string& subject = error.subject();
    switch (error.kind()) {
        case LookError::Kind::kBadFont:
            return "ongeldige lettertypenaam " + QuotedName(subject) +
                   ": alleen ASCII-tekens, zonder \\ { } ; < > \" ' en zonder spatie aan begin of eind";
        case LookError::Kind::kBadSize: return BadSizeText(subject);
        case LookError::Kind::kUnknownStyle:
            return "onbekende stijl " + QuotedName(subject) + " (kies " + StyleList() +
                   ", of een themabestand: een pad met '/' of een naam op .theme)";
        case LookError::Kind::kUnreadableTheme:
            return "themabestand " + QuotedName(subject) +
                   " kan niet worden gelezen: " + SystemReason(error.systemError());
        case LookError::Kind::kNotATheme:
            return QuotedName(subject) + " is geen kleurthema (JSON met \"text-styles\", zoals Kate ze schrijft)";
    }
    // Reached only by a kind without a case above; the quoted subject is then the whole text.
    return QuotedName(subject);
}

std::string GivenWayText(const std::string& style, const std::vector<GivenWay>& given) {
    if (given.empty()) return {};
    std::string text = "stijl " + QuotedName(style) + ": op wit papier onleesbare kleuren vervangen door de klassieke:";
    for (std::size_t k = 0; k < given.size(); ++k) {
        // The first pair follows the colon after a space, later ones a comma.
        text += k == 0 ? " " : ", ";
        text += std::string(ThemeStyleName(given[k].kind)) + " " + given[k].colour;
    }
    return text + "\n";
}

std::string BadSizeText(const std::string& value) {
    return "ongeldige lettergrootte " + QuotedName(value) +
           " (hele of halve punten van 6 tot en met 72, bijvoorbeeld 10 of 10.5)";
}

}  // namespace vornikel::texts
