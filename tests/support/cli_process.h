// Running the built vornikel-cli as a user would from a shell: in a directory of its own, with the C
// locale unless the test sets another, optionally as an unprivileged user or on a
// pseudo-terminal, with a time limit, its standard input chosen by the test, and its output and peak
// memory collected. Also running a piece of code as that unprivileged user, since root ignores file
// permissions.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "test_support.h"

namespace vornikel::test {

// The unprivileged user the permission cases run as.
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

// What the child reads as its standard input.
struct Stdin {
    enum class Kind {
        kNull,      // /dev/null: reads end at once
        kBytes,     // a pipe that delivers `bytes` and then ends
        kFile,      // redirected from `file`
        kClosed,    // no descriptor 0 at all
        kPipe,      // a pipe the test writes to with CliProcess::WriteStdin and ends with CloseStdin
        kTerminal,  // a pseudo-terminal; WriteStdin types into it
    };
    Kind kind = Kind::kNull;
    std::string bytes;
    std::filesystem::path file;

    static Stdin Null() { return {}; }
    static Stdin Bytes(std::string b) { return {Kind::kBytes, std::move(b), {}}; }
    static Stdin File(std::filesystem::path f) { return {Kind::kFile, {}, std::move(f)}; }
    static Stdin Closed() { return {Kind::kClosed, {}, {}}; }
    static Stdin Pipe() { return {Kind::kPipe, {}, {}}; }
    static Stdin Terminal() { return {Kind::kTerminal, {}, {}}; }
};

struct CliOptions {
    bool asNobody = false;            // drop root privileges (when root), so file permissions apply
    bool onTerminal = false;          // standard output and error on a pseudo-terminal; they arrive mixed, in `err`
    std::chrono::seconds limit{120};  // killed when it runs longer: a hang
    Stdin input = {};
    std::vector<std::string> environment = {};  // more variables for the child, as NAME=value
    std::string program = "vornikel-cli";       // the built program to run; "vornikel" for its --pdf
};

struct CliResult {
    int exitCode = -1;      // 128 + signal when killed
    bool timedOut = false;  // killed because it ran past its limit
    std::string out;        // standard output
    std::string err;        // standard error
    long peakRssKb = 0;     // the child's peak resident memory
};

// vornikel-cli (or options.program) started in `cwd` with `args`; the child is killed and reaped when the
// object goes.
class CliProcess {
public:
    CliProcess(const std::filesystem::path& cwd, const std::vector<std::string>& args, CliOptions options = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // With Stdin::Pipe or Stdin::Terminal: writes all of `bytes` to the child's standard input (blocking
    // while the pipe is full); false when the child no longer reads it.
    bool WriteStdin(std::string_view bytes);
    // Ends the input the test writes: the child reads the end of its input, as when the program writing
    // into a pipe exits or is killed half-way. On a terminal it is hung up.
    void CloseStdin();
    // Waits for the end (killing the child when it passes its limit) and collects what it wrote.
    CliResult Wait();

private:
    void Reap(int options);

    pid_t pid_ = -1;
    TempDir capture_;  // standard output and error, unless on a terminal
    CliOptions options_;
    std::chrono::steady_clock::time_point started_;
    bool reaped_ = false;
    int status_ = 0;
    long peakRssKb_ = 0;
    int stdinFd_ = -1;     // the test's end of the child's standard input, if any
    int terminalFd_ = -1;  // the master side of the child's terminal output, if any
    std::thread feeder_;   // writes Stdin::Bytes
    std::thread drainer_;  // reads the terminal, so the child never blocks on it
    std::string terminalOutput_;
};

CliResult RunCli(const std::filesystem::path& cwd, const std::vector<std::string>& args, CliOptions options = {});

// The CLI's message for a source that fails the text test (a name without characters to escape).
std::string NotText(const std::string& name);

// True when the process may drop to the unprivileged user (it is root and setpriv exists), or is
// unprivileged already; permission cases skip otherwise.
bool CanTestPermissions();
// Gives the tree at `root` (the directory and all below it) to the unprivileged user, when root.
void GiveToNobody(const std::filesystem::path& root);
// Runs `body` in a forked child as the unprivileged user (when root) and returns its result, or -1
// when the child did not exit normally. Call it while the test has no other threads.
int RunAsNobody(const std::function<int()>& body);

}  // namespace vornikel::test
