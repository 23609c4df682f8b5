// Helpers for the fault tests: running the built vornikel-cli as a child process (optionally as an
// unprivileged user, with a time limit, measuring its peak memory) and running a piece of code as that
// user in a forked child, since root ignores file permissions.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vornikel::faults {

namespace fs = std::filesystem;

// The unprivileged user the permission cases run as.
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

struct ChildResult {
    int exitCode = -1;     // 128 + signal when killed
    bool timedOut = false;  // killed because it ran past its limit (a hang)
    std::string out;
    std::string err;
    long peakRssKb = 0;  // the child's peak resident memory
};

struct CliOptions {
    bool asNobody = false;
    std::chrono::seconds limit{120};
};

// vornikel-cli started in `cwd` with `args`, the C locale and standard output and error captured.
class CliProcess {
public:
    CliProcess(const fs::path& cwd, const std::vector<std::string>& args, CliOptions options = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Running();
    // Waits for the end (killing the child when it passes its limit) and collects what it wrote.
    ChildResult Wait();

private:
    pid_t pid_ = -1;
    fs::path capture_;
    CliOptions options_;
    std::chrono::steady_clock::time_point started_;
    bool reaped_ = false;
    int status_ = 0;
    long peakRssKb_ = 0;
};

ChildResult RunCli(const fs::path& cwd, const std::vector<std::string>& args, CliOptions options = {});

// True when the process may drop to the unprivileged user (it is root and setpriv exists), or is
// unprivileged already; permission cases skip otherwise.
bool CanTestPermissions();
// Gives the tree at `root` (the directory and all below it) to the unprivileged user, when root.
void GiveToNobody(const fs::path& root);
// Runs `body` in a forked child as the unprivileged user (when root) and returns its result, or -1
// when the child did not exit normally. Call it while the test has no other threads.
int RunAsNobody(const std::function<int()>& body);

// The names in a directory (not recursive), sorted.
std::vector<std::string> Names(const fs::path& dir);
// Hidden files anywhere under `root`: the tests create none, so these are temporary documents left
// behind.
std::vector<std::string> HiddenFiles(const fs::path& root);

// Built with sanitizers: memory figures are the sanitizer's, and the huge cases take too long.
bool Sanitized();

std::string NotText(const std::string& name);

}  // namespace vornikel::faults
