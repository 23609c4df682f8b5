// Arbitrary bytes as a colour theme file (themes come from users). Reading one must give a style or the
// "no theme" error, never a crash or another error; every colour in the style must be six hex digits
// (nothing above 0xffffff). The documents' markup made from it (HTML with classes and inline, RTF) must
// hold only such colours: each '#' in the HTML rules followed by six hex digits and then ';' or the
// attribute's end, no markup character in the rules, and each RTF colour table entry three numbers
// of 0 to 255.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "markup.h"
#include "style.h"

namespace {

using vornikel::DocumentOptions;
using vornikel::LookError;
using vornikel::OutputFormat;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void CheckColour(const std::optional<std::uint32_t>& c) {
    if (c && *c > 0xffffff) Fail("colour outside #rrggbb");
}

// Every '#' starts six hex digits that end the value.
void CheckHexColours(std::string_view css) {
    for (std::size_t at = css.find('#'); at != std::string_view::npos; at = css.find('#', at + 1)) {
        if (at + 7 >= css.size()) Fail("colour cut short", css.substr(at));
        for (std::size_t k = 1; k <= 6; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(css[at + k]))) Fail("colour not hex", css.substr(at, 8));
        }
        const char after = css[at + 7];
        if (after != ';' && after != '"') Fail("colour longer than #rrggbb", css.substr(at, 9));
    }
}

void CheckRtfColourTable(std::string_view start) {
    const std::size_t from = start.find("{\\colortbl");
    const std::size_t to = start.find('}', from);
    if (from == std::string_view::npos || to == std::string_view::npos) Fail("RTF without its colour table");
    std::string_view table = start.substr(from + 10, to - from - 10);
    while (!table.empty()) {
        for (const std::string_view word : {"\\red", "\\green", "\\blue"}) {
            if (!table.starts_with(word)) Fail("RTF colour entry", table);
            table.remove_prefix(word.size());
            std::size_t digits = 0;
            int value = 0;
            while (digits < table.size() && std::isdigit(static_cast<unsigned char>(table[digits]))) {
                value = value * 10 + (table[digits] - '0');
                if (++digits > 3) Fail("RTF colour value too long", table);
            }
            if (digits == 0 || value > 255) Fail("RTF colour value", table);
            table.remove_prefix(digits);
        }
        if (!table.starts_with(';')) Fail("RTF colour entry not ended", table);
        table.remove_prefix(1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vornikel::look::Style style;
    try {
        style = vornikel::look::FromThemeText(text, "fuzz.theme");
    } catch (const LookError& e) {
        if (e.kind() != LookError::Kind::kNotATheme) Fail("theme text gave another error than no theme");
        return 0;
    }
    CheckColour(style.page);
    for (const auto& k : style.kinds) {
        CheckColour(k.colour);
        CheckColour(k.background);
    }
    for (const bool inlineCss : {false, true}) {
        const DocumentOptions html{.format = OutputFormat::kHtml,
                                   .lineNumbers = true,
                                   .highlighting = vornikel::Highlighting::kPascal,
                                   .look = {.style = "fuzz.theme"},
                                   .inlineCss = inlineCss};
        const vornikel::markup::DocumentMarkup m(html, true, style);
        const std::string_view rules = m.styleRules();
        // Quotes stand only around the font name, which a theme does not give.
        if (rules.find_first_of("<>\\") != std::string_view::npos) Fail("markup character in the rules", rules);
        CheckHexColours(rules);
        CheckHexColours(m.fragments().textStart);
        for (const auto& r : m.runs()) CheckHexColours(r.on);
    }
    DocumentOptions rtf{.format = OutputFormat::kRtf, .lineNumbers = true, .look = {.style = "fuzz.theme"}};
    const vornikel::markup::DocumentMarkup m(rtf, false, style);
    CheckRtfColourTable(m.fragments().textStart);
    return 0;
}
