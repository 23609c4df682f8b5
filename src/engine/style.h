// A look's style resolved into colours and attributes per kind, from a built-in or a theme file. The
// markup builder (markup.h) turns it into fragments once per document; nothing here knows a format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kinds.h"
#include "look.h"

namespace vornikel::look {

inline constexpr std::size_t kKinds = kinds::kCount;

struct KindLook {
    std::optional<std::uint32_t> colour;      // 0xRRGGBB; none: the plain text's
    std::optional<std::uint32_t> background;  // behind the text, HTML only
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct Style {
    std::array<KindLook, kKinds> kinds{};
    std::optional<std::uint32_t> page;  // HTML only: RTF is read on white paper
    const KindLook& operator[](LookKind k) const { return kinds[static_cast<std::size_t>(k)]; }
    KindLook& operator[](LookKind k) { return kinds[static_cast<std::size_t>(k)]; }
};

// The classic look of each kind, which colours that do not read on white give way to.
const Style& Classic();

// The style a look names; throws LookError for an unknown name or a file that is no readable theme.
Style Resolve(const std::string& style);

// The style a theme file's text gives (`path` names it in errors); throws LookError where the text is no
// colour theme. Every colour in it is six hex digits, or none.
Style FromThemeText(std::string_view text, const std::string& path);

// For RTF: every text colour below 3:1 on white replaced by its kind's classic colour; the page left
// out. Returns what gave way.
std::vector<GivenWay> ForWhitePaper(Style& style);

// Whether the font name can stand in an RTF font table and a quoted CSS string as it is.
bool IsSafeFontName(const std::string& font) noexcept;

// "#rrggbb"
std::string HexColour(std::uint32_t rgb);

}  // namespace vornikel::look
