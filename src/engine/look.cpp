#include <cmath>
#include <nlohmann/json.hpp>

#include "kinds.h"
#include "platform.h"
#include "style.h"

namespace vornikel {

LookError::LookError(Kind kind, std::string subject, int systemError)
    : std::runtime_error("look: " + subject), kind_(kind), subject_(std::move(subject)), systemError_(systemError) {}

bool IsThemeFile(const std::string& style) noexcept {
    return style.find('/') != std::string::npos || style.ends_with(".theme");
}

const char* ThemeStyleName(LookKind kind) noexcept { return kinds::Of(kind).themeStyle.data(); }

std::vector<GivenWay> CheckLook(const Look& look) {
    if (!look::IsSafeFontName(look.font)) throw LookError(LookError::Kind::kBadFont, look.font);
    if (look.halfPoints < kLeastHalfPoints || look.halfPoints > kMostHalfPoints) {
        // Named in points, as people give sizes.
        throw LookError(LookError::Kind::kBadSize,
                        std::to_string(look.halfPoints / 2) + (look.halfPoints % 2 != 0 ? ".5" : ""));
    }
    look::Style style = look::Resolve(look.style);
    return look::ForWhitePaper(style);
}

namespace look {
namespace {

using Kind = LookKind;

KindLook Coloured(std::optional<std::uint32_t> colour, bool bold = false, bool italic = false) {
    KindLook k;
    k.colour = colour;
    k.bold = bold;
    k.italic = italic;
    return k;
}

Style MakeClassic() {
    Style s;
    s[Kind::kReserved].bold = true;
    s[Kind::kComment] = Coloured(0x0000ff, false, true);
    s[Kind::kDirective].colour = 0x008000;
    s[Kind::kString].colour = 0xa31515;
    s[Kind::kNumber].colour = 0x800080;
    s[Kind::kAsm].colour = 0x804000;
    s[Kind::kLineNumber].colour = 0x808080;
    return s;
}

// For black and white print: no colour at all. Words bold, comments italic, compiler directives both, so
// that each kind differs from the others by weight or slant; strings and numbers show by their quotes
// and digits.
Style MakeBlackAndWhite() {
    Style s;
    s[Kind::kReserved].bold = true;
    s[Kind::kComment].italic = true;
    s[Kind::kDirective].bold = true;
    s[Kind::kDirective].italic = true;
    return s;
}

// For screens: light text on a dark page.
Style MakeDark() {
    Style s;
    s.page = 0x1e1e1e;
    s[Kind::kPlain].colour = 0xd4d4d4;
    s[Kind::kReserved] = Coloured(0x569cd6, true);
    s[Kind::kComment] = Coloured(0x6a9955, false, true);
    s[Kind::kDirective].colour = 0xc586c0;
    s[Kind::kString].colour = 0xce9178;
    s[Kind::kNumber].colour = 0xb5cea8;
    s[Kind::kAsm].colour = 0xdcdcaa;
    s[Kind::kLineNumber].colour = 0x858585;
    return s;
}

// "#rrggbb" or "#aarrggbb" (a theme's forms); anything else is no colour, so nothing but six hex digits
// from a theme ever reaches a document.
std::optional<std::uint32_t> ParseColour(const nlohmann::json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        std::uint32_t d;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = (value << 4) | d;
    }
    return value & 0xffffff;  // the alpha, in front, is dropped
}

bool Flag(const nlohmann::json& style, const char* name) {
    const auto it = style.find(name);
    return it != style.end() && it->is_boolean() && it->get<bool>();
}

KindLook ThemeKind(const nlohmann::json& style) {
    KindLook k;
    if (!style.is_object()) return k;
    if (const auto it = style.find("text-color"); it != style.end()) k.colour = ParseColour(*it);
    if (const auto it = style.find("background-color"); it != style.end()) k.background = ParseColour(*it);
    k.bold = Flag(style, "bold");
    k.italic = Flag(style, "italic");
    k.underline = Flag(style, "underline");
    return k;
}

// A theme larger than this is no colour theme (the largest of KDE's are a few KiB).
constexpr std::size_t kMostThemeBytes = 1u << 20;

std::string ReadTheme(const std::string& path) {
    const platform::Handle h = platform::OpenForReading(path);
    if (h == platform::kNoHandle) throw LookError(LookError::Kind::kUnreadableTheme, path, platform::LastError().code);
    std::string text;
    char buf[8192];
    for (;;) {
        const std::int64_t n = platform::Read(h, buf, sizeof buf);
        if (n < 0) {
            const int e = platform::LastError().code;
            platform::Close(h);
            throw LookError(LookError::Kind::kUnreadableTheme, path, e);
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMostThemeBytes) {
            platform::Close(h);
            throw LookError(LookError::Kind::kNotATheme, path);
        }
    }
    platform::Close(h);
    return text;
}

}  // namespace

Style FromThemeText(std::string_view text, const std::string& path) {
    const nlohmann::json theme = nlohmann::json::parse(text, nullptr, false);
    if (!theme.is_object()) throw LookError(LookError::Kind::kNotATheme, path);
    const auto styles = theme.find("text-styles");
    if (styles == theme.end() || !styles->is_object()) throw LookError(LookError::Kind::kNotATheme, path);
    Style s;
    const KindLook normal = ThemeKind(styles->value("Normal", nlohmann::json::object()));
    s[Kind::kPlain] = normal;
    for (std::size_t k = 1; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        const auto it = styles->find(ThemeStyleName(kind));
        // A style the theme leaves out has no colour of its own: it is the Normal text's, as in the editors.
        s.kinds[k] = it != styles->end() ? ThemeKind(*it) : KindLook{};
    }
    s[Kind::kLineNumber] = KindLook{};
    if (const auto editor = theme.find("editor-colors"); editor != theme.end() && editor->is_object()) {
        if (const auto it = editor->find("BackgroundColor"); it != editor->end()) s.page = ParseColour(*it);
        if (const auto it = editor->find("LineNumbers"); it != editor->end()) {
            if (const auto c = ParseColour(*it)) s[Kind::kLineNumber].colour = c;
        }
    }
    if (!s.page) s.page = normal.background;
    return s;
}

namespace {

// sRGB's relative luminance.
double Luminance(std::uint32_t rgb) noexcept {
    const auto channel = [](std::uint32_t v) {
        const double c = static_cast<double>(v & 0xff) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

}  // namespace

const Style& Classic() {
    static const Style classic = MakeClassic();
    return classic;
}

Style Resolve(const std::string& style) {
    if (IsThemeFile(style)) return FromThemeText(ReadTheme(style), style);
    // In the order of kBuiltInStyles, which names them.
    static constexpr Style (*kMakers[])() = {MakeClassic, MakeBlackAndWhite, MakeDark};
    static_assert(std::size(kMakers) == std::size(kBuiltInStyles));
    for (std::size_t k = 0; k < std::size(kBuiltInStyles); ++k) {
        if (style == kBuiltInStyles[k]) return k == 0 ? Classic() : kMakers[k]();
    }
    throw LookError(LookError::Kind::kUnknownStyle, style);
}

double ContrastOnWhite(std::uint32_t rgb) noexcept { return 1.05 / (Luminance(rgb) + 0.05); }

std::vector<GivenWay> ForWhitePaper(Style& style) {
    std::vector<GivenWay> given;
    style.page.reset();
    for (std::size_t k = 0; k < kKinds; ++k) {
        KindLook& kind = style.kinds[k];
        kind.background.reset();
        if (kind.colour && ContrastOnWhite(*kind.colour) < 3.0) {
            given.push_back({static_cast<LookKind>(k), HexColour(*kind.colour)});
            kind.colour = Classic().kinds[k].colour;
        }
    }
    return given;
}

bool IsSafeFontName(const std::string& font) noexcept {
    if (font.size() > 100) return false;
    for (const char ch : font) {
        const auto c = static_cast<unsigned char>(ch);
        // Printable ASCII only: RTF's font table is code page text, and the rest are markup in RTF, HTML
        // or CSS (a quoted CSS string is ended by either quote).
        if (c < 0x20 || c > 0x7e) return false;
        switch (c) {
            case '\\':
            case '{':
            case '}':
            case ';':
            case '<':
            case '>':
            case '"':
            case '\'': return false;
            default: break;
        }
    }
    return font.empty() || (font.front() != ' ' && font.back() != ' ');
}

std::string HexColour(std::uint32_t rgb) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4) s += kHex[(rgb >> shift) & 0xf];
    return s;
}

}  // namespace look
}  // namespace vornikel
