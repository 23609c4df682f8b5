// How a document looks beside its format: the font, its size and the colour style. A default Look gives
// the classic documents. Looks come from the command line or the window, so they are outside input:
// CheckLook tells a bad one before anything is written, and nothing in one can break out of its place in
// RTF, HTML or CSS.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornikel {

// The built-in styles, in the order menus offer them; the first is the classic look. Their one spelling.
inline constexpr const char* kBuiltInStyles[] = {"klassiek", "zwartwit", "donker"};

struct Look {
    std::string font{};                     // empty: the classic Courier New
    int halfPoints = 18;                    // the size in half points: 18 is the classic 9 pt; 12..144 allowed
    std::string style = kBuiltInStyles[0];  // a built-in name or a theme file's path
    friend bool operator==(const Look&, const Look&) = default;
};

inline constexpr int kLeastHalfPoints = 12;
inline constexpr int kMostHalfPoints = 144;

// Whether `style` names a theme file rather than a built-in: it holds a '/' or ends in ".theme".
bool IsThemeFile(const std::string& style) noexcept;

class LookError : public std::runtime_error {
public:
    enum class Kind {
        kBadFont,          // a character that is markup in RTF, HTML or CSS, a control or non-ASCII one
        kBadSize,          // outside 12..144 half points
        kUnknownStyle,     // no built-in by that name
        kUnreadableTheme,  // the theme file cannot be read: systemError holds the system's number
        kNotATheme,        // the file is no colour theme (no JSON, or no text-styles)
    };
    LookError(Kind kind, std::string subject, int systemError = 0);
    Kind kind() const noexcept { return kind_; }
    // The font name, the style name or the theme file's path.
    const std::string& subject() const noexcept { return subject_; }
    int systemError() const noexcept { return systemError_; }

private:
    Kind kind_;
    std::string subject_;
    int systemError_;
};

// The kinds of text a style colours, as a theme's text styles map onto them. Directive words (--pascal)
// look like reserved words.
enum class LookKind { kPlain, kReserved, kComment, kDirective, kString, kNumber, kAsm, kLineNumber };

// A text colour of the style that does not read on white paper (contrast below 3:1) and gives way, in
// RTF, to the classic colour of its kind.
struct GivenWay {
    LookKind kind;
    std::string colour;  // as #rrggbb
};

// Checks a look (reading its theme file, if any); throws LookError. Returns the colours that give way in
// RTF, for the caller to say once.
std::vector<GivenWay> CheckLook(const Look& look);

// The kind's name as a theme file calls its text style (Normal, Keyword, Comment, ...).
const char* ThemeStyleName(LookKind kind) noexcept;

namespace look {
// Contrast of a colour (0xRRGGBB) against white, 1 to 21, as WCAG reckons it.
double ContrastOnWhite(std::uint32_t rgb) noexcept;
}  // namespace look

}  // namespace vornikel
