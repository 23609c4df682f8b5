// Helpers of the fault tests only; running the CLI and the unprivileged user are in cli_process.h.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"

namespace vornikel::faults {

namespace fs = std::filesystem;

using test::CanTestPermissions;
using test::CliOptions;
using test::CliProcess;
using test::CliResult;
using test::GiveToNobody;
using test::Names;
using test::NotText;
using test::RunAsNobody;
using test::RunCli;

// Hidden files anywhere under `root`: the tests create none, so these are temporary documents left
// behind.
std::vector<std::string> HiddenFiles(const fs::path& root);

// Whether process `pid` has a document under way in `dir`: a temporary file there open, unnamed (as
// /proc shows it: "#inode (deleted)") or under a hidden temporary name. False once it has ended.
bool WritesADocumentIn(pid_t pid, const fs::path& dir);

// Built with sanitizers: memory figures are the sanitizer's, and the huge cases take too long.
bool Sanitized();

}  // namespace vornikel::faults
