#include "latex_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "characters.h"
#include "style.h"

namespace vornikel::latex {

namespace {

// What TeX would not set as itself: its special characters, the quotes and dashes it joins into
// ligatures (-- ,, << `` and the like) and the characters T1's typewriter fonts place elsewhere. Each
// becomes a command that sets it as itself; the empty group ends a command word without a space, which
// in the listing would be set. The characters of a ligature stand in boxes: LuaTeX, unlike pdfTeX,
// joins them across an empty group.
constexpr std::string_view EscapeOf(unsigned char c) noexcept {
    switch (c) {
        case '\\': return "\\textbackslash{}";
        case '{': return "\\{";
        case '}': return "\\}";
        case '$': return "\\$";
        case '&': return "\\&";
        case '#': return "\\#";
        case '%': return "\\%";
        case '_': return "\\_";
        case '^': return "\\textasciicircum{}";
        case '~': return "\\textasciitilde{}";
        case '\'': return "\\textquotesingle{}";
        case '`': return "\\textasciigrave{}";
        case '"': return "\\textquotedbl{}";
        case '<': return "\\mbox{\\textless}";
        case '>': return "\\mbox{\\textgreater}";
        case '|': return "\\textbar{}";
        case '-': return "\\mbox{-}";
        case ',': return "\\mbox{,}";
        default: return {};
    }
}

constexpr std::array<std::string_view, 128> kEscapes = [] {
    std::array<std::string_view, 128> t{};
    for (std::size_t c = 0; c < t.size(); ++c) t[c] = EscapeOf(static_cast<unsigned char>(c));
    return t;
}();

// Where a line may wrap inside a long stretch: a character the listing makes active (\VkB), which the
// source's own | never is (kEscapes). One byte: written after most characters of a long stretch, as
// "\\VkB{}" it made a third of a LaTeX document of Free Pascal's sources.
constexpr std::string_view kBreak = "|";

// The most a source byte becomes: its escape (a byte shown by value, "\\x9b", takes four) and a break
// after each character written.
constexpr std::size_t kMostPerByte = 4 * (std::string_view("\\textbackslash{}").size() + kBreak.size());
static_assert(kMostPerByte >= characters::kTabWidth + kBreak.size());

// The bytes written as they are: printable ASCII but the space and what EscapeOf changes.
constexpr std::array<bool, 256> kCopied = [] {
    std::array<bool, 256> t{};
    for (std::size_t c = 0x21; c < 0x7f; ++c) t[c] = EscapeOf(static_cast<unsigned char>(c)).empty();
    return t;
}();

// A stretch without a space longer than this may wrap after each further character; shorter ones wrap
// only at spaces, so that words stay whole.
constexpr std::size_t kLongStretch = 12;

// Whether pdflatex sets the character with T1 and inputenc as itself: Latin-1's and the rest of
// Windows-1252's, but those it sets as other characters (the soft hyphen as a break, superscript digits
// and the ellipsis built of others, the spacing circumflex and tilde as ASCII's) or not at all (the trade
// mark sign, which Latin Modern Mono lacks), so that a PDF's text gives the source back.
bool PdfLatexHas(std::uint32_t cp) noexcept {
    constexpr std::uint32_t kNotItself[] = {0x00AD, 0x00B2, 0x00B3, 0x00B9, 0x2026, 0x02C6, 0x02DC, 0x2122};
    if (std::find(std::begin(kNotItself), std::end(kNotItself), cp) != std::end(kNotItself)) return false;
    if (cp >= 0xA0 && cp <= 0xFF) return true;
    return std::find(characters::kWindows1252High.begin(), characters::kWindows1252High.end(), cp) !=
           characters::kWindows1252High.end();
}

std::string HtmlColour(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xffffff));
    return text;
}

// The macro body of a kind's look: "\color[HTML]{0000FF}\itshape", empty where it looks plain.
std::string Declarations(const look::KindLook& k) {
    std::string d;
    if (k.colour) d += "\\color[HTML]{" + HtmlColour(*k.colour) + "}";
    if (k.bold) d += "\\bfseries";
    // Latin Modern Mono's bold has an oblique, not an italic.
    if (k.italic) d += k.bold ? "\\slshape" : "\\itshape";
    return d;
}

// "10.5" for 21 half points.
std::string Points(int halfPoints) { return std::to_string(halfPoints / 2) + (halfPoints % 2 != 0 ? ".5" : ""); }

constexpr std::string_view kDocumentHead =
    "% A listing made by Vornikel. It compiles with pdflatex, or with lualatex (which the source needs if it\n"
    "% holds characters beyond Western European ones).\n"
    "\\documentclass[a4paper]{article}\n"
    "\\usepackage[margin=2cm]{geometry}\n"
    "\\usepackage{iftex}\n"
    "\\ifluatex\n"
    "  \\usepackage{fontspec}\n"
    "  \\setmonofont{DejaVuSansMono}[Extension=.ttf, BoldFont=*-Bold, ItalicFont=*-Oblique,\n"
    "    BoldItalicFont=*-BoldOblique, SlantedFont=*-Oblique, BoldSlantedFont=*-BoldOblique]\n"
    "\\else\n"
    "  \\usepackage[T1]{fontenc}\n"
    "  \\usepackage[utf8]{inputenc}\n"
    "  \\usepackage{lmodern}\n"
    "\\fi\n";

}  // namespace

LatexLook MakeLatexLook(const look::Style& style, const DocumentOptions& options, bool builtIn) {
    const int halfPoints = options.look.halfPoints;
    if (halfPoints < kLeastHalfPoints || halfPoints > kMostHalfPoints) {
        throw LookError(LookError::Kind::kBadSize, std::to_string(halfPoints));
    }
    LatexLook look;
    std::string& d = look.definitions;
    d = "% The definitions of Vornikel's listings: a macro for each kind of text, the lines and the listing.\n"
        "\\usepackage{xcolor}\n"
        "\\newlength{\\VkCharWidth}\n";
    for (const kinds::Row& row : kinds::kTable) {
        if (row.look == LookKind::kPlain) continue;
        const look::KindLook& k = style[row.look];
        const std::string body = Declarations(k) + (k.underline ? "\\underline{#1}" : "#1");
        const std::string name = "\\Vk" + std::string(row.latexName);
        d += "\\newcommand*{" + name + "}[1]{" + (body == "#1" ? body : "{" + body + "}") + "}\n";
        if (body != "#1") look.on[static_cast<std::size_t>(row.look)] = name + "{";
    }
    const bool wrap = options.wrap;
    d += wrap ? "\\newcommand*{\\VkWrapMark}{\\rlap{\\,\\textcolor{gray}{\\ensuremath{\\hookleftarrow}}}}\n"
                "\\newcommand*{\\VkB}{\\discretionary{\\VkWrapMark}{}{}}\n"
              : "\\newcommand*{\\VkB}{}\n";
    d += "\\newcommand*{\\VkSpace}{\\hbox to\\VkCharWidth{}\\VkB}\n"
         "\\newcommand*{\\VkL}[1]{\\hangindent=\\dimexpr\\VkCharWidth*\\numexpr\\VkHang+2\\relax\\relax\\hangafter=1%\n"
         "  \\leavevmode\\strut#1\\par}\n"
         "\\newenvironment{VkListing}[1][0]{\\par\\def\\VkHang{#1}\\ttfamily\\fontsize{" +
         Points(halfPoints) + "}{" + Points(halfPoints * 6 / 5) + "}\\selectfont";
    const look::KindLook& plain = style[LookKind::kPlain];
    if (plain.colour && !builtIn) d += "\\color[HTML]{" + HtmlColour(*plain.colour) + "}";
    d += "%\n"
         "  \\settowidth{\\VkCharWidth}{M}\\parindent=0pt\\parskip=0pt\\rightskip=0pt plus\\linewidth\n"
         "  \\parfillskip=0pt plus1fil\\pretolerance=-1\\tolerance=10000\\hyphenpenalty=0\\exhyphenpenalty=0\n"
         "  \\doublehyphendemerits=0\\finalhyphendemerits=0\\hbadness=10000";
    if (!wrap) d += "\\hfuzz=\\maxdimen";
    d += "\\obeyspaces\\catcode`\\|=\\active\n"
         "  \\begingroup\\lccode`\\~=`\\ \\lowercase{\\endgroup\\def~}{\\VkSpace}%\n"
         "  \\begingroup\\lccode`\\~=`\\|\\lowercase{\\endgroup\\let~}\\VkB}{\\par}\n";

    look.numberOn = "\\Vk" + std::string(kinds::Of(LookKind::kLineNumber).latexName) + "{";
    if (options.fragment) {
        look.stop = "\\end{VkListing}\n";
    } else {
        look.start = std::string(kDocumentHead) + d;
        if (style.page && !builtIn) look.start += "\\pagecolor[HTML]{" + HtmlColour(*style.page) + "}\n";
        look.start += "\\begin{document}\n";
        look.stop = "\\end{VkListing}\n\\end{document}\n";
    }
    return look;
}

LatexWriter::LatexWriter(OutputBuffer& out, const LatexLook& look, bool utf8) noexcept
    : out_(out), look_(look), utf8_(utf8) {
    for (std::size_t r = 0; r < pascal::kRunKinds; ++r) {
        macros_[r] = &look.on[static_cast<std::size_t>(kinds::LookOf(static_cast<pascal::RunKind>(r)))];
    }
}

void LatexWriter::Begin(std::size_t numberColumns) {
    out_.Append(look_.start);
    out_.Append("\\begin{VkListing}");
    if (numberColumns > 0) {
        out_.Append('[');
        out_.Append(std::to_string(numberColumns));
        out_.Append(']');
    }
    out_.Append('\n');
}

void LatexWriter::Write(std::span<const pascal::Run> runs) {
    for (const pascal::Run& run : runs) {
        const std::string& on = *macros_[static_cast<std::size_t>(run.kind)];
        const std::string_view s = run.text;
        // Room for the worst case, made once per run: the writing below goes through a plain pointer.
        p_ = out_.Grow(out_.size(), s.size() * kMostPerByte + on.size() + 1) + out_.size();
        std::memcpy(p_, on.data(), on.size());
        p_ += on.size();
        const auto next = [](std::string_view text, std::size_t i) {
            while (i < text.size() && kCopied[static_cast<unsigned char>(text[i])]) ++i;
            return i;
        };
        characters::Walk(
            s, next, [&](std::string_view plain) { Plain(plain); },
            [&](std::size_t i) {
                const auto c = static_cast<unsigned char>(s[i]);
                if (c == ' ') {
                    // Spaces are active in the listing: each a fixed-width box after which a line may wrap.
                    // Taken together: indentation is most of a source's spaces.
                    std::size_t end = i + 1;
                    while (end < s.size() && s[end] == ' ') ++end;
                    std::memset(p_, ' ', end - i);
                    p_ += end - i;
                    column_ += end - i;
                    stretch_ = 0;
                    return end;
                }
                if (c == '\t') {
                    const std::size_t spaces = characters::kTabWidth - column_ % characters::kTabWidth;
                    std::memset(p_, ' ', spaces);
                    p_ += spaces;
                    column_ += spaces;
                    stretch_ = 0;
                    return i + 1;
                }
                if (c < 0x80) {
                    if (kEscapes[c].empty()) {  // a control byte, shown as ^X
                        Put('^');
                        Put(static_cast<unsigned char>(characters::CaretLetter(c)));
                    } else {
                        Put(c);
                    }
                    return i + 1;
                }
                const characters::Character ch = characters::HighCharacterAt(s, i, utf8_);
                if (ch.cp >= 0xA0) {
                    p_ += characters::PutUtf8(ch.cp, p_);
                    needsUnicode_ = needsUnicode_ || !PdfLatexHas(ch.cp);
                    ++column_;
                    BreakAfterLongStretch();
                } else {
                    // No character, or one of the C1 controls: its first byte by value.
                    char shown[4];
                    characters::PutHexByte(ch.cp != 0 ? static_cast<unsigned char>(ch.cp) : c, shown);
                    for (const char b : shown) Put(static_cast<unsigned char>(b));
                }
                return i + ch.length;
            });
        if (!on.empty()) *p_++ = '}';
        out_.SetSize(static_cast<std::size_t>(p_ - out_.data()));
    }
}

// A character of ASCII, escaped where TeX needs it.
void LatexWriter::Put(unsigned char c) {
    if (const std::string_view e = kEscapes[c & 0x7f]; !e.empty()) {
        std::memcpy(p_, e.data(), e.size());
        p_ += e.size();
    } else {
        *p_++ = static_cast<char>(c);
    }
    ++column_;
    BreakAfterLongStretch();
}

// Bytes written as they are; a long stretch may wrap after each of its characters.
void LatexWriter::Plain(std::string_view text) {
    column_ += text.size();
    if (stretch_ + text.size() <= kLongStretch) {
        stretch_ += text.size();
        std::memcpy(p_, text.data(), text.size());
        p_ += text.size();
        return;
    }
    for (const char c : text) {
        *p_++ = c;
        BreakAfterLongStretch();
    }
}

void LatexWriter::BreakAfterLongStretch() {
    if (++stretch_ > kLongStretch) {
        std::memcpy(p_, kBreak.data(), kBreak.size());
        p_ += kBreak.size();
    }
}

}  // namespace vornikel::latex
