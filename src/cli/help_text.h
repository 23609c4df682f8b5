// The --help of vornikel-cli and of `vornikel --pdf`: the usage line, what the program does, its options
// as the option table lists them, and the rules every run follows. The manual page is made from it.
#pragma once

#include <string>

#include "program.h"

namespace vornikel::cli {

std::string HelpText(Program program = Program::kCli);

}  // namespace vornikel::cli
