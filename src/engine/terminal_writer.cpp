/*
 * Turns runs of source text into terminal output, with colours and attributes as SGR escapes.
 * MakeTerminalLook prepares the escape strings from a style once, reducing colours to what the
 * terminal can show. The writer's constructor then maps run kinds to those strings, and Write
 * emits an escape only when the string changes, expanding tabs and making controls visible on the
 * way. The escape in force and the column carry over from one Write to the next until EndLine
 * clears both.
 */
#include "terminal_writer.h"

#include <cstring>
#include <limits>

#include "characters.h"
#include "style.h"

namespace vornikel::terminal {

namespace {

struct Rgb {
    int r, g, b;
};
constexpr Rgb RgbOf(std::uint32_t rgb) noexcept {
    return {static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff), static_cast<int>(rgb & 0xff)};
}
// The squared distance is enough for comparing, so no root is taken; its maximum, 3 * 255 * 255 =
// 195075, fits an int.
constexpr int Distance(Rgb a, Rgb b) noexcept {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// xterm's 16 colours as it draws them by default.
constexpr std::array<std::uint32_t, 16> kSixteen = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                                    0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                                    0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};

// The nearest of xterm's 256 colours beyond the first 16: the 6x6x6 cube and the 24 greys.
int Nearest256(Rgb c) noexcept {
    constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    const auto level = [&](int v) {
        int best = 0;
        for (int k = 1; k < 6; ++k) {
            // The strict comparison keeps the lower level on a tie: 115 is 20 away from both 95
            // and 135 and becomes 95.
            if (std::abs(kLevels[k] - v) < std::abs(kLevels[best] - v)) best = k;
        }
        return best;
    };
    const int r = level(c.r), g = level(c.g), b = level(c.b);
    // For 0xff8700 the levels are 5, 2 and 0, which gives 16 + 180 + 12 + 0 = 208.
    const int cube = 16 + 36 * r + 6 * g + b;
    const int cubeDistance = Distance(c, {kLevels[r], kLevels[g], kLevels[b]});
    const int average = (c.r + c.g + c.b) / 3;
    // The greys run from 8 to 238 in steps of 10, and adding 5 rounds to the nearest. An average
    // of 100 gives 97 / 10 = 9, the grey 98; an average of 255 gives 25 and is held at 23.
    const int grey = std::clamp((average - 8 + 5) / 10, 0, 23);
    const int greyValue = 8 + 10 * grey;
    // A tie goes to the cube. For 0x808080 the cube offers 135 and the grey ramp exactly 128, so
    // the result is 232 + 12 = 244.
    return Distance(c, {greyValue, greyValue, greyValue}) < cubeDistance ? 232 + grey : cube;
}

// The SGR parameters of a colour: "38;5;n" and the like, or "48;..." for the background.
std::string ColourParameters(std::uint32_t rgb, AnsiColours colours, bool background) {
    const Rgb c = RgbOf(rgb);
    switch (colours) {
        case AnsiColours::kTrueColour:
            return std::string(background ? "48" : "38") + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) +
                   ";" + std::to_string(c.b);
        case AnsiColours::k256: return std::string(background ? "48" : "38") + ";5;" + std::to_string(Nearest256(c));
        case AnsiColours::k16: break;
    }
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int k = 0; k < 16; ++k) {
        if (const int d = Distance(c, RgbOf(kSixteen[static_cast<std::size_t>(k)])); d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    // Entries 0 to 7 become 30 to 37 and entries 8 to 15 become 90 to 97, with 10 more for a
    // background: entry 9 is 82 + 9 = 91, or 101 behind the text.
    return std::to_string((best < 8 ? 30 : 90 - 8) + best + (background ? 10 : 0));
}

std::string EscapeOf(const look::KindLook& k, AnsiColours colours) {
    std::string parameters;
    const auto add = [&](const std::string& p) {
        if (!parameters.empty()) parameters += ';';
        parameters += p;
    };
    if (k.bold) add("1");
    if (k.italic) add("3");
    if (k.underline) add("4");
    if (k.colour) add(ColourParameters(*k.colour, colours, false));
    if (k.background) add(ColourParameters(*k.background, colours, true));
    // Without parameters the sequence would itself be a reset, so a kind with no attributes gets
    // an empty string instead.
    return parameters.empty() ? std::string() : "\x1b[" + parameters + "m";
}

// The most one source byte becomes: a tab's spaces.
constexpr std::size_t kMostPerByte = characters::kTabWidth;

}  // namespace

TerminalLook MakeTerminalLook(const look::Style& style, AnsiColours colours, bool builtIn) {
    TerminalLook look;
    for (const kinds::Row& row : kinds::kTable) {
        // Plain text's background is the page's: the terminal's own, as is its colour in a built-in look.
        const look::KindLook none{};
        const bool plain = row.look == LookKind::kPlain;
        look::KindLook k = plain && builtIn ? none : style[row.look];
        if (plain) k.background = none.background;
        look.on[static_cast<std::size_t>(row.look)] = EscapeOf(k, colours);
    }
    return look;
}

TerminalWriter::TerminalWriter(OutputBuffer& out, const TerminalLook& look, bool utf8) noexcept
    : out_(out), utf8_(utf8) {
    for (std::size_t r = 0; r < pascal::kRunKinds; ++r) {
        const std::string& on = look.on[static_cast<std::size_t>(kinds::LookOf(static_cast<pascal::RunKind>(r)))];
        escapes_[r] = &on;
        // Kinds with equal escapes take the address of the first of them. If kinds 1 and 4 are
        // both bold, a run of one after the other writes no escape.
        for (std::size_t before = 0; before < r; ++before) {
            if (*escapes_[before] == on) {
                escapes_[r] = escapes_[before];
                break;
            }
        }
    }
}

void TerminalWriter::Write(std::span<const pascal::Run> runs) {
    for (const pascal::Run& run : runs) {
        const std::string& on = *escapes_[static_cast<std::size_t>(run.kind)];
        const std::string_view s = run.text;
        // Room for the worst case is taken up front, since the writes through p below check no
        // bounds: the text at its widest, the new escape and the 4-byte reset.
        char* p = out_.Grow(out_.size(), s.size() * kMostPerByte + on.size() + 8) + out_.size();
        if (current_ != &on) {
            // SGR attributes add up, so the old ones are cleared first; otherwise bold would run
            // on into a kind that is only coloured. At a line's start, or after an empty escape,
            // there is nothing to clear.
            if (current_ != nullptr && !current_->empty()) {
                std::memcpy(p, "\x1b[0m", 4);
                p += 4;
            }
            std::memcpy(p, on.data(), on.size());
            p += on.size();
            current_ = &on;
        }
        // Printable ASCII is copied in stretches; the rest a character at a time.
        characters::Walk(
            s, characters::NextUnprintable,
            [&](std::string_view plain) {
                std::memcpy(p, plain.data(), plain.size());
                p += plain.size();
                column_ += plain.size();
            },
            [&](std::size_t i) {
                const auto c = static_cast<unsigned char>(s[i]);
                if (c == '\t') {
                    // A tab yields at least one space: with a width of 4, column 6 takes 2 spaces
                    // and column 8 takes 4.
                    const std::size_t spaces = characters::kTabWidth - column_ % characters::kTabWidth;
                    std::memset(p, ' ', spaces);
                    p += spaces;
                    column_ += spaces;
                    return i + 1;
                }
                if (c < 0x80) {
                    *p++ = '^';
                    *p++ = characters::CaretLetter(c);
                    column_ += 2;
                    return i + 1;
                }
                const characters::Character ch = characters::HighCharacterAt(s, i, utf8_);
                if (ch.cp >= 0xA0) {
                    p += characters::PutUtf8(ch.cp, p);
                    column_ += characters::ColumnsOf(ch.cp);
                } else {
                    // No character, or one of the C1 controls: its first byte by value.
                    p += characters::PutHexByte(ch.cp != 0 ? static_cast<unsigned char>(ch.cp) : c, p);
                    column_ += 4;
                }
                // Steps over the whole character, so a C1 control encoded in two bytes shows as
                // one \xhh.
                return i + ch.length;
            });
        // The bytes written through p count as output only from here on.
        out_.SetSize(static_cast<std::size_t>(p - out_.data()));
    }
}

void TerminalWriter::EndLine() {
    out_.Append(kLineEnd);
    // kLineEnd has reset the terminal, so the next line must write its escape again even when its
    // first run looks the same.
    current_ = nullptr;
    column_ = 0;
}

}  // namespace vornikel::terminal
