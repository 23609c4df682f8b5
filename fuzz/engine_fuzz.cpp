// Arbitrary bytes as a Pascal source, converted to both formats. Besides not crashing (the sanitizers
// watch memory and undefined behaviour), the HTML document must be the fixed start, the source's lines
// with nothing lost or added once tags are stripped and entities undone, and the fixed end; its tags
// must be the four the highlighter writes, properly nested. The RTF document must have balanced groups.
// With line numbers, each line must begin with its number, and taking the numbers out must give the
// document without them, byte for byte. Read as Free Pascal reads it (--pascal, in a dialect picked by
// the input's length), the same holds for the text with the further spans, and the RTF groups balance.
// Both readings are done again in a look other than the classic (another font and size, a built-in
// style picked by the input's length), whose markup is built per document rather than constant. The
// fragments for web pages show the same text with classes as with inline styles.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "markup.h"
#include "parser_engine.h"
#include "source_reader.h"
#include "style.h"
#include "test_support.h"

namespace {

using vornikel::OutputFormat;
using vornikel::TParserEngine;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

void CheckHtml(std::string_view source, std::string_view doc, const vornikel::DocumentOptions& options = {}) {
    // What a reader of the page sees: the source's lines as the reader splits them, each with CR LF.
    const std::string expected = vornikel::test::SourceLines(source);
    const vornikel::markup::DocumentMarkup markup(options, vornikel::SourceReader::FromMemory(source).Utf8(),
                                                  vornikel::look::Resolve(options.look.style));
    const auto& f = markup.fragments();
    const std::string trailer = std::string(f.textStop) + "\r\n";
    if (!StartsWith(doc, f.textStart)) Fail("HTML document does not begin with the start for its encoding");
    if (!EndsWith(doc, trailer)) Fail("HTML document does not end with the trailer");
    if (doc.size() < f.textStart.size() + trailer.size()) Fail("HTML start and trailer overlap");
    std::string text;
    try {
        // Also checks that the tags close, in order, and never nest.
        text = vornikel::test::HtmlBodyText(doc, options.lineNumbers,
                                            options.highlighting == vornikel::Highlighting::kPascal);
    } catch (const std::exception& e) {
        Fail("HTML code block is malformed:", e.what());
    }
    if (text != expected) Fail("HTML text differs from the source's lines");
}

// The text a reader of the HTML sees: tags dropped (each '<' opens one, as the source's are escaped) and
// entities undone.
std::string VisibleText(std::string_view html) {
    std::string text;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const std::size_t end = html.find('>', i);
            if (end == std::string_view::npos) Fail("HTML tag not closed");
            i = end + 1;
        } else if (html[i] == '&') {
            bool known = false;
            for (const auto& [entity, c] :
                 {std::pair<std::string_view, char>{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}}) {
                if (StartsWith(html.substr(i), entity)) {
                    text += c;
                    i += entity.size();
                    known = true;
                    break;
                }
            }
            if (!known) Fail("HTML entity the engine does not write");
        } else {
            text += html[i++];
        }
    }
    return text;
}

// RTF groups balance once escaped braces and backslashes are skipped, and the document is one group.
void CheckRtf(std::string_view doc) {
    long depth = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const char c = doc[i];
        if (c == '\\') {
            ++i;  // the escaped character, or the first letter of a control word
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth < 0) Fail("RTF closes a group it never opened");
            if (depth == 0 && i + 1 != doc.size() - 2) Fail("RTF text after the document's group");
        }
    }
    if (depth != 0) Fail("RTF groups left open");
    if (!EndsWith(doc, "}\r\n")) Fail("RTF document does not end its group");
}

std::size_t LinesOf(std::string_view source) {
    vornikel::SourceReader reader = vornikel::SourceReader::FromMemory(source);
    std::size_t lines = 0;
    for (std::string_view line; reader.NextLine(line);) ++lines;
    return lines;
}

void CheckNumbered(std::string_view doc, std::string_view plain, bool rtf, std::size_t lines) {
    vornikel::test::NumberedDocument split;
    try {
        split = vornikel::test::SplitLineNumbers(doc, rtf);
        if (!rtf) vornikel::test::HtmlBodyText(doc, true);
    } catch (const std::exception& e) {
        Fail("line numbers' markup is malformed:", e.what());
    }
    if (split.numbers != vornikel::test::ExpectedLineNumbers(lines)) Fail("line numbers are not 1 to the end, aligned");
    if (split.withoutNumbers != plain) Fail("without its numbers the document differs from the one without them");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One engine for every input, as in a batch run: no state may leak from one document to the next.
    static auto* engine = new TParserEngine(vornikel::DocumentOptions{});
    const std::string_view source(reinterpret_cast<const char*>(data), size);

    engine->LineNumbers = false;
    engine->RtfOutput = false;
    const std::string html = engine->ConvertText(source);
    CheckHtml(source, html);
    engine->RtfOutput = true;
    const std::string rtf = engine->ConvertText(source);
    CheckRtf(rtf);

    const std::size_t lines = LinesOf(source);
    engine->LineNumbers = true;
    CheckNumbered(engine->ConvertText(source), rtf, true, lines);
    engine->RtfOutput = false;
    CheckNumbered(engine->ConvertText(source), html, false, lines);

    // The Pascal reading, each line's markup complete in itself; then back to the classic one.
    const auto dialect = vornikel::kPascalDialects[size % std::size(vornikel::kPascalDialects)].dialect;
    vornikel::DocumentOptions pascal{.highlighting = vornikel::Highlighting::kPascal, .dialect = dialect};
    engine->SetOptions(pascal);
    CheckHtml(source, engine->ConvertText(source), pascal);
    pascal.lineNumbers = true;
    engine->SetOptions(pascal);
    const std::string numbered = engine->ConvertText(source);
    try {
        vornikel::test::HtmlBodyText(numbered, true, true);
    } catch (const std::exception& e) {
        Fail("Pascal reading with line numbers is malformed:", e.what());
    }
    pascal.format = OutputFormat::kRtf;
    engine->SetOptions(pascal);
    CheckRtf(engine->ConvertText(source));

    // Another look, in both readings and formats.
    const vornikel::Look look{.font = "Fuzz Mono", .halfPoints = 21, .style = size % 2 == 0 ? "donker" : "zwartwit"};
    for (const auto highlighting : {vornikel::Highlighting::kClassic, vornikel::Highlighting::kPascal}) {
        vornikel::DocumentOptions options{.highlighting = highlighting, .dialect = dialect, .look = look};
        engine->SetOptions(options);
        CheckHtml(source, engine->ConvertText(source), options);
        options.format = OutputFormat::kRtf;
        engine->SetOptions(options);
        CheckRtf(engine->ConvertText(source));
    }
    // A fragment for a web page reads the same with classes and with inline styles (whose block begins with
    // a line break that browsers drop), in both readings.
    for (const auto highlighting : {vornikel::Highlighting::kClassic, vornikel::Highlighting::kPascal}) {
        vornikel::DocumentOptions web{
            .lineNumbers = size % 3 == 0, .highlighting = highlighting, .dialect = dialect, .fragment = true};
        engine->SetOptions(web);
        const std::string classes = VisibleText(engine->ConvertText(source));
        web.inlineCss = true;
        web.look = look;
        engine->SetOptions(web);
        const std::string styled = VisibleText(engine->ConvertText(source));
        if (!StartsWith(styled, "\r\n") || std::string_view(styled).substr(2) != classes) {
            Fail("fragment text differs between classes and inline styles");
        }
    }
    engine->SetOptions({});
    return 0;
}
