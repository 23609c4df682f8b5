// Running the built vornikel-cli in a directory of its own, as a user would from a shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vornikel::test
