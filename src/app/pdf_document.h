// PDF documents, drawn by Qt from the RTF document the engine makes, on the pages printing makes
// (pages.h): `vornikel --pdf`, the command line that vornikel-cli's core runs with this converter.
#pragma once

#include <string>
#include <string_view>

#include "pages.h"
#include "parser_engine.h"

namespace vornikel::app {

// The PDF of the RTF document `rtf` (ours), its fonts embedded, titled with the header's file name.
std::string PdfOf(std::string_view rtf, const PageHeader& header);

// One source as a PDF document: the same text test and the same safe writing as every document, the RTF
// made by `engine` in memory and drawn. False when the source is no text; throws IoError.
bool ConvertToPdf(TParserEngine& engine, const TParserEngine::Source& source,
                  const TParserEngine::Destination& destination);

// True when the command line asks for PDF (a "--pdf" before any "--"): then no window is shown.
bool AsksForPdf(int argc, const char* const* argv);

// `vornikel --pdf [OPTIE]... PAD...`: needs no display (it picks the offscreen platform). The exit status.
int RunPdfCommand(int argc, char** argv);

}  // namespace vornikel::app
