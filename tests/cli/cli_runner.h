// Running the built vornikel-cli in a directory of its own, as a user would from a shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace vornikel::test {

struct CliResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

struct RunOptions {
    bool asNobody = false;  // drop root privileges, so file permissions apply
    bool onTerminal = false;  // standard error (and output) on a pseudo-terminal
};

// Runs vornikel-cli with `args` in `cwd`, with the C locale so the system's reasons are predictable.
CliResult RunCli(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                 RunOptions options = {});



}  // namespace vornikel::test
