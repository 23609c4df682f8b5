// The preview: an RTF document, read into styled runs by our RTF reader, made into a QTextDocument for
// the window's read-only rich-text view.
#pragma once

#include <memory>
#include <string>

#include "rtf_reader.h"

class QObject;
class QTextDocument;

namespace vornikel::app {

// One paragraph per "\n" of the runs; each run keeps its bold, italic, colour, font and size.
std::unique_ptr<QTextDocument> MakePreviewDocument(const rtf::Document& document);

// Reads the RTF file `fileName` and makes its preview document. Throws IoError if it cannot be read.
std::unique_ptr<QTextDocument> LoadPreviewDocument(const std::string& fileName);

}  // namespace vornikel::app
