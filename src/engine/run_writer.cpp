#include "run_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "byte_classes.h"
#include "line_highlighter.h"
#include "markup.h"

namespace vornikel::pascal {

namespace {

using detail::Mode;

struct Style {
    std::string_view on, off;
};
using StyleTable = std::array<Style, kRunKinds>;

// The look of each kind, in the order of RunKind: plain, reserved, directive word, comment, compiler
// directive, string, number, asm body. Words are bold; comments blue italic as in the classic mode; the
// rest colours of their own (markup.h, and the document start in markup.cpp).
constexpr StyleTable kHtmlStyles = {{
    {{}, {}},
    {markup::kHtmlBoldOn, markup::kHtmlBoldOff},
    {markup::kHtmlBoldOn, markup::kHtmlBoldOff},
    {markup::kHtmlCommOn, markup::kHtmlCommOff},
    {markup::kHtmlDirectiveOn, markup::kHtmlSpanOff},
    {markup::kHtmlStringOn, markup::kHtmlSpanOff},
    {markup::kHtmlNumberLiteralOn, markup::kHtmlSpanOff},
    {markup::kHtmlAsmOn, markup::kHtmlSpanOff},
}};
constexpr StyleTable kRtfStyles = {{
    {{}, {}},
    {markup::kRtfBoldOn, markup::kRtfBoldOff},
    {markup::kRtfBoldOn, markup::kRtfBoldOff},
    {markup::kRtfCommOn, markup::kRtfCommOff},
    {markup::kRtfDirectiveOn, markup::kRtfPlain},
    {markup::kRtfStringOn, markup::kRtfPlain},
    {markup::kRtfNumberLiteralOn, markup::kRtfPlain},
    {markup::kRtfAsmOn, markup::kRtfPlain},
}};

constexpr std::size_t MarkupMost(const StyleTable& t) {
    std::size_t most = 0;
    for (const Style& s : t) most = std::max(most, s.on.size() + s.off.size());
    return most;
}
constexpr std::size_t kMarkupMost = std::max(MarkupMost(kHtmlStyles), MarkupMost(kRtfStyles));

// The most a source byte becomes: "&amp;" in HTML; in RTF of a UTF-8 source, two \u escapes for four bytes.
constexpr std::size_t kEscapedMost = std::max(std::string_view("&amp;").size(), 2 * detail::kUnicodeEscapeMost);

template <Mode mode>
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] =
            !detail::EscapeOf<mode>(static_cast<unsigned char>(c)).empty() || (mode == detail::kRtfUtf8 && c >= 0x80);
    }
    return t;
}();

template <Mode mode>
void WriteRuns(std::span<const Run> runs, OutputBuffer& out) {
    constexpr const StyleTable& styles = mode == detail::kHtml ? kHtmlStyles : kRtfStyles;
    std::size_t need = 0;
    for (const Run& r : runs) need += r.text.size() * kEscapedMost + kMarkupMost;
    char* const base = out.Grow(out.size(), need);
    char* p = base + out.size();
    const auto put = [&](std::string_view v) {
        std::memcpy(p, v.data(), v.size());
        p += v.size();
    };
    for (const Run& r : runs) {
        const Style& style = styles[static_cast<std::size_t>(r.kind)];
        put(style.on);
        // Copy the stretches that need no escape as they are, and escape the bytes between them.
        const std::string_view s = r.text;
        std::size_t from = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (!kEscaped<mode>[c]) continue;
            put(s.substr(from, i - from));
            if (mode == detail::kRtfUtf8 && c >= 0x80) {
                p += detail::PutUtf8AsRtf(s, i, p);  // moves i to the character's last byte
            } else {
                put(detail::EscapeOf<mode>(c));
            }
            from = i + 1;
        }
        put(s.substr(from));
        put(style.off);
    }
    out.SetSize(static_cast<std::size_t>(p - base));
}

}  // namespace

RunWriter::RunWriter(bool rtf, bool utf8, OutputBuffer& out) noexcept
    : write_(!rtf   ? WriteRuns<detail::kHtml>
             : utf8 ? WriteRuns<detail::kRtfUtf8>
                    : WriteRuns<detail::kRtf>),
      out_(out) {}

void RunWriter::Write(std::span<const Run> runs) { write_(runs, out_); }

}  // namespace vornikel::pascal
