// Which program runs the command-line core: vornikel-cli (RTF and HTML documents), or the window program
// asked for PDF documents (`vornikel --pdf`), which draws them from the RTF document. Both take the same
// options through the same parser, and every message names the program that runs.
#pragma once

#include <string_view>

namespace vornikel::cli {

enum class Program { kCli, kPdf };

// The name each program goes by in its messages and usage lines.
constexpr std::string_view ProgramName(Program program) noexcept {
    return program == Program::kPdf ? "vornikel" : "vornikel-cli";
}

// The first line of the help, and of every usage error.
constexpr std::string_view UsageLine(Program program) noexcept {
    return program == Program::kPdf ? "Gebruik: vornikel --pdf [opties] PAD...\n"
                                    : "Gebruik: vornikel-cli --rtf|--html|--ansi|--latex [opties] PAD...\n";
}

}  // namespace vornikel::cli
