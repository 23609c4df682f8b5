// The classic reading as runs: one line of source in, the line as runs of (kind, text) out, under the
// same rules as the classic highlighter (line_highlighter.h) and with the same flags carried between
// lines. The classic highlighter writes RTF and HTML itself, in one fused pass; the formats that have no
// such pass (the terminal's, LaTeX) take the classic reading from here, through the same run writers as
// the Pascal reading's runs (pascal_scanner.h).
//
// The runs hold the line's bytes in order, each exactly once, and none is empty. A reserved word is a
// run of its own together with the delimiter the highlighter puts inside its bold markup; a comment is
// one run from its opening to its closing (or to the line's end); everything else is plain. Fed to the
// HTML run writer, a line gives what the classic highlighter writes for it, except that a comment open
// at the line's start or end is opened or closed there too (tests/engine/classic_reader_test.cpp).
#pragma once

#include <string_view>

#include "line_highlighter.h"
#include "pascal_scanner.h"
#include "reserved_words.h"

namespace vornikel::classic {

// Reads one line (without its line end) into `sink` and updates `flags` for the next line, as the
// classic highlighter does: each line starts outside strings and line comments.
void ReadLine(std::string_view line, detail::LexFlags& flags, const ReservedWordIndex& index, pascal::RunSink& sink);

}  // namespace vornikel::classic
