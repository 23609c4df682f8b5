// What a document looks like, as one value carried from the options of the window or the command line to
// the highlighter: the format and the choices made beside it. The defaults give the classic documents.
#pragma once

namespace vornikel {

enum class OutputFormat { kHtml, kRtf };

struct DocumentOptions {
    OutputFormat format = OutputFormat::kHtml;
    // Each line begins with its number, right-aligned to the widest, and a space, outside any comment or
    // bold markup.
    bool lineNumbers = false;

    friend bool operator==(const DocumentOptions&, const DocumentOptions&) = default;
};

}  // namespace vornikel
