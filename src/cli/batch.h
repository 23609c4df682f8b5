// Converting the list of files, on one thread or several. Each worker owns its own TParserEngine (the
// engine's state is per instance), claims the next file, converts it and leaves an Outcome. The
// outcomes are reported strictly in the order of the list, whatever order the workers finish in, so
// the messages of -j 8 are those of -j 1. Only a bounded window of outcomes waits to be reported: a
// worker that runs that far ahead of the oldest unfinished file waits, so memory does not grow with
// the number of files. A file that is an earlier file's document (or whose document an earlier file
// reads) waits until all earlier files are done, so it reads what a run on one thread would read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "document_options.h"
#include "file_list.h"
#include "parser_engine.h"

namespace vornikel::cli {

struct Outcome {
    // Noted: nothing to convert, and nothing went wrong (a directory without matching files).
    enum class Status : unsigned char { Converted, NotText, Failed, Noted };
    Status status = Status::Converted;
    std::string message;                // empty when converted
    std::string luaLatexDocument = {};  // a LaTeX document that only lualatex compiles: its name
};

// Converts one source into one document, as TParserEngine::ConvertIfText does: false (and nothing
// written) when the source is no text, IoError on failure. The engine holds the run's document options.
// It may be called on several worker threads at once, each with its own engine.
using Converter = std::function<bool(TParserEngine& engine, const TParserEngine::Source& source,
                                     const TParserEngine::Destination& destination)>;

// How the documents of a run are made: the converter (empty: TParserEngine::ConvertIfText) and the
// suffix of their names (empty: the format's, ".rtf" or ".htm").
struct Conversion {
    Converter convert;
    std::string suffix;
};

// One file: the text test, then the document beside it or where the item says. Never throws.
Outcome ConvertOne(TParserEngine& engine, const WorkItem& item, const Conversion& conversion = {}) noexcept;

// Converts every item with `jobs` workers (at least one, the calling thread among them) and calls
// `report` for each outcome in list order, one call at a time, on whichever worker finished the oldest.
void RunBatch(const std::vector<WorkItem>& work, const DocumentOptions& documents, unsigned jobs,
              const std::function<void(const Outcome&)>& report, const Conversion& conversion = {});

}  // namespace vornikel::cli
