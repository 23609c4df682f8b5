#include "run_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "byte_classes.h"
#include "line_highlighter.h"
#include "markup.h"
#include "style.h"

namespace vornikel::pascal {

namespace {

using detail::Mode;

// The most a source byte becomes: "&amp;" in HTML, "\\{" in RTF; in RTF of a UTF-8 source, a
// character of four bytes as two \\u escapes (a byte that starts none is "\\'hh").
template <Mode mode>
constexpr std::size_t kEscapedMost = mode == detail::kHtml  ? std::string_view("&amp;").size()
                                     : mode == detail::kRtf ? std::string_view("\\{").size()
                                                            : (2 * detail::kUnicodeEscapeMost + 3) / 4;
static_assert(std::string_view("\\'hh").size() <= kEscapedMost<detail::kRtfUtf8>);

// Long runs (a comment or string of a whole line) are written this many bytes at a time, so that the
// room made for them follows what is written rather than the worst case of the whole run.
inline constexpr std::size_t kChunk = 1u << 16;

template <Mode mode>
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] =
            !detail::EscapeOf<mode>(static_cast<unsigned char>(c)).empty() || (mode == detail::kRtfUtf8 && c >= 0x80);
    }
    return t;
}();

static_assert(kChunk > 0);

PaddedStyles Padded(const markup::RunMarkupTable& t) {
    PaddedStyles padded{};
    for (std::size_t k = 0; k < kRunKinds; ++k) {
        for (const std::string_view piece : {t[k].on, t[k].off}) {
            if (piece.size() > markup::kLongFragmentMost) throw std::logic_error("markup longer than its padding");
            padded.longMarkup = padded.longMarkup || piece.size() > markup::kFragmentMost;
        }
        std::copy(t[k].on.begin(), t[k].on.end(), padded.kinds[k].on.begin());
        std::copy(t[k].off.begin(), t[k].off.end(), padded.kinds[k].off.begin());
        padded.kinds[k].onLen = static_cast<std::uint8_t>(t[k].on.size());
        padded.kinds[k].offLen = static_cast<std::uint8_t>(t[k].off.size());
    }
    return padded;
}

template <Mode mode, std::size_t kPad>
void WriteRuns(std::span<const Run> runs, OutputBuffer& out, const PaddedStyles& styles) {
    char* base = out.data();
    char* p = base + out.size();
    char* limit = base + out.capacity();
    const auto makeRoom = [&](std::size_t need) {
        if (static_cast<std::size_t>(limit - p) < need) {
            const auto used = static_cast<std::size_t>(p - base);
            base = out.Grow(used, need);
            p = base + used;
            limit = base + out.capacity();
        }
    };
    // Room for a character that starts before a chunk's end and reaches past it, and for the padded
    // copies' overrun.
    constexpr std::size_t kSlack = 2 * detail::kUnicodeEscapeMost + 2 * kPad;
    for (const Run& r : runs) {
        const std::string_view s = r.text;
        const PaddedStyle& style = styles[r.kind];
        if (s.size() < 32) {
            // Short runs (words, operators, the space between them) byte by byte.
            makeRoom(s.size() * kEscapedMost<mode> + kSlack);
            std::memcpy(p, style.on.data(), kPad);
            p += style.onLen;
            for (std::size_t i = 0; i < s.size(); ++i) {
                const auto c = static_cast<unsigned char>(s[i]);
                if (!kEscaped<mode>[c]) [[likely]] {
                    *p++ = static_cast<char>(c);
                } else if (mode == detail::kRtfUtf8 && c >= 0x80) {
                    p += detail::PutUtf8AsRtf(s, i, p);  // moves i to the character's last byte
                } else {
                    const std::string_view e = detail::EscapeOf<mode>(c);
                    std::memcpy(p, e.data(), e.size());
                    p += e.size();
                }
            }
        } else {
            // Long ones (comments, strings) a chunk at a time, in stretches that need no escape, copied
            // whole.
            makeRoom(kSlack);
            std::memcpy(p, style.on.data(), kPad);
            p += style.onLen;
            std::size_t from = 0;
            for (std::size_t i = 0; i < s.size();) {
                const std::size_t chunkEnd = std::min(s.size(), i + kChunk);
                makeRoom((chunkEnd - from) * kEscapedMost<mode> + kSlack);
                for (; i < chunkEnd; ++i) {
                    const auto c = static_cast<unsigned char>(s[i]);
                    if (!kEscaped<mode>[c]) continue;
                    std::memcpy(p, s.data() + from, i - from);
                    p += i - from;
                    if (mode == detail::kRtfUtf8 && c >= 0x80) {
                        p += detail::PutUtf8AsRtf(s, i, p);
                    } else {
                        const std::string_view e = detail::EscapeOf<mode>(c);
                        std::memcpy(p, e.data(), e.size());
                        p += e.size();
                    }
                    from = i + 1;
                }
                i = std::max(i, chunkEnd);
                std::memcpy(p, s.data() + from, i - from);
                p += i - from;
                from = i;
            }
            makeRoom(kSlack);
        }
        std::memcpy(p, style.off.data(), kPad);
        p += style.offLen;
    }
    out.SetSize(static_cast<std::size_t>(p - base));
}

}  // namespace

PaddedStyles PadStyles(const markup::RunMarkupTable& table) { return Padded(table); }

RunWriter::RunWriter(OutputFormat format, bool utf8, OutputBuffer& out, const PaddedStyles& styles) noexcept
    : write_(format == OutputFormat::kHtml ? (styles.longMarkup ? WriteRuns<detail::kHtml, markup::kLongFragmentMost>
                                                                : WriteRuns<detail::kHtml, markup::kFragmentMost>)
             : utf8                        ? WriteRuns<detail::kRtfUtf8, markup::kFragmentMost>
                                           : WriteRuns<detail::kRtf, markup::kFragmentMost>),
      out_(out),
      styles_(styles) {}

RunWriter::RunWriter(OutputFormat format, bool utf8, OutputBuffer& out) noexcept
    : RunWriter(format, utf8, out, [format]() -> const PaddedStyles& {
          static const PaddedStyles html = Padded(markup::DocumentMarkup({}, false, {}).runs());
          static const PaddedStyles rtf =
              Padded(markup::DocumentMarkup({.format = OutputFormat::kRtf}, false, {}).runs());
          return format == OutputFormat::kRtf ? rtf : html;
      }()) {}

void RunWriter::Write(std::span<const Run> runs) { write_(runs, out_, styles_); }

}  // namespace vornikel::pascal
