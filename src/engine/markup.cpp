/*
 * Builds the pieces of markup a document is written with, through the RTF or HTML writer, and
 * measures the ones around runs against the fixed copy sizes. ForDocument answers from sixteen
 * default-look sets, all built on its first call and kept from then on. The views handed out can
 * point into strings held by their DocumentMarkup, which must therefore outlive them.
 * NumberPrefix::Build lays out the line number text that CountUp then edits in place.
 */
#include "markup.h"

#include <memory>
#include <stdexcept>

#include "style.h"

namespace vornikel::markup {

DocumentMarkup::DocumentMarkup(const DocumentOptions& options, bool utf8, const look::Style& style) {
    const bool classic = options.look == Look{};
    Parts parts{fragments_, runs_, styleRules_, kept_};
    if (options.format == OutputFormat::kRtf) {
        WriteRtfMarkup(parts, options, classic ? look::Classic() : style, classic);
    } else {
        WriteHtmlMarkup(parts, options, utf8, classic ? look::Classic() : style, classic);
    }
    // A piece of 33 to 128 bytes marks the whole document as long; one of 129 stops the
    // construction.
    const auto checked = [this](std::string_view piece) {
        if (piece.size() > kLongFragmentMost) throw std::logic_error("markup longer than its padding");
        long_ = long_ || piece.size() > kFragmentMost;
    };
    for (const RunMarkup& r : runs_) {
        checked(r.on);
        checked(r.off);
    }
    for (const std::string_view piece : {fragments_.boldOn, fragments_.boldOff, fragments_.commOn, fragments_.commOff})
        checked(piece);
}

const Fragments& ForDocument(const DocumentOptions& options, bool utf8) {
    // Every classic document's markup, built once, by format, UTF-8, line numbers and highlighting.
    using Built = std::array<std::unique_ptr<const DocumentMarkup>, 16>;
    const auto indexOf = [](OutputFormat format, bool utf8Source, bool numbered, bool pascal) {
        // One bit per choice gives each combination its own slot: numbered Pascal RTF without
        // UTF-8 is 8 + 2 + 1 = 11.
        return (format == OutputFormat::kRtf ? 8u : 0u) | (utf8Source ? 4u : 0u) | (numbered ? 2u : 0u) |
               (pascal ? 1u : 0u);
    };
    static const Built all = [&] {
        Built b;
        for (const OutputFormat format : {OutputFormat::kHtml, OutputFormat::kRtf}) {
            for (const bool utf8Source : {false, true}) {
                for (const bool numbered : {false, true}) {
                    for (const bool pascal : {false, true}) {
                        const DocumentOptions o{
                            .format = format,
                            .lineNumbers = numbered,
                            .highlighting = pascal ? Highlighting::kPascal : Highlighting::kClassic};
                        b[indexOf(format, utf8Source, numbered, pascal)] =
                            std::make_unique<const DocumentMarkup>(o, utf8Source, look::Classic());
                    }
                }
            }
        }
        return b;
    }();
    return all[indexOf(options.format, utf8, options.lineNumbers, options.highlighting == Highlighting::kPascal)]
        ->fragments();
}

void NumberPrefix::Build(std::size_t number, std::size_t width) {
    number_ = number;
    width_ = width;
    text_.assign(f_.commOff);
    text_ += f_.numberOn;
    digitsAt_ = text_.size();
    text_.append(width, ' ');
    // Filled from the right until no digits are left, so 42 in width 3 becomes " 42". Zero still
    // writes its 0, which CountUp turns into the first line's 1.
    for (std::size_t k = width; k-- > 0;) {
        text_[digitsAt_ + k] = static_cast<char>('0' + number % 10);
        number /= 10;
        if (number == 0) break;
    }
    text_ += ' ';
    text_ += f_.numberOff;
    // Taken before commOn is added and less commOff: the length Next returns outside a comment.
    plainSize_ = text_.size() - f_.commOff.size();
    text_ += f_.commOn;
}

}  // namespace vornikel::markup

namespace vornikel {

std::string StyleRulesOf(const DocumentOptions& options) {
    DocumentOptions html = options;
    // The RTF writer leaves the rules empty, so HTML is set whatever format was asked for.
    html.format = OutputFormat::kHtml;
    html.fragment = html.inlineCss = false;
    const look::Style style = options.look != Look{} ? look::Resolve(options.look.style) : look::Style{};
    const markup::DocumentMarkup markup(html, false, style);
    // Copied, because the view points into a string that dies with the local markup.
    return std::string(markup.styleRules());
}

}  // namespace vornikel
