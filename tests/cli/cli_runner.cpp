/*
 * Runs the program as a child process, waits for it and returns its exit code and output as text.
 * RunCli builds the command line, then either spawns the child with its streams redirected to
 * temporary files or hands over to RunOnTerminal, which forks it onto a pseudo-terminal.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vornikel::test {

namespace fs = std::filesystem;

namespace {

// Follows the shell's convention: exit status 2 stays 2, while death by SIGSEGV (11) gives 139.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::vector<std::string> CommandLine(const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> argv;
    if (options.asNobody) {
        // setpriv replaces itself with the program after "--", so the exit status is still that of
        // vornikel-cli.
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    argv.push_back(VORNIKEL_BINARY_DIR "/vornikel-cli");
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The pointers borrow the strings' buffers, so `strings` must outlive the result unchanged; the
// closing null ends the array for exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// On a pseudo-terminal standard output and error arrive mixed, as on a screen: good enough for the
// progress line, which is all the terminal case is for.
CliResult RunOnTerminal(const fs::path& cwd, std::vector<std::string> argv) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // _exit, unlike exit, leaves the test process's copied stdio buffers and exit handlers
        // alone in the child.
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::setenv("LC_ALL", "C", 1);
        const auto p = Pointers(argv);
        ::execv(p[0], p.data());
        ::_exit(127);
    }
    CliResult r;
    char buf[4096];
    // Read to the end before waiting, since a child blocked on a full terminal buffer would never
    // exit.
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EIO once the child has closed its side
        r.err.append(buf, static_cast<std::size_t>(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = ExitCodeOf(status);
    return r;
}

}  // namespace

CliResult RunCli(const fs::path& cwd, const std::vector<std::string>& args, RunOptions options) {
    std::vector<std::string> argv = CommandLine(args, options);
    if (options.onTerminal) return RunOnTerminal(cwd, std::move(argv));

    // Output goes to files, not pipes, so a chatty run cannot block on a full pipe.
    TempDir capture;
    const fs::path outPath = capture.Path() / "out";
    const fs::path errPath = capture.Path() / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Actions run in the order added, so the capture files are opened before the directory
    // changes.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    // This is the child's whole environment; the terminal run inherits the test's own and
    // overrides just LC_ALL.
    std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    const auto p = Pointers(argv);
    const auto e = Pointers(env);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, p[0], &actions, nullptr, p.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start vornikel-cli");
    int status = 0;
    ::waitpid(pid, &status, 0);

    CliResult r;
    r.exitCode = ExitCodeOf(status);
    // Read after the wait, when the child has finished writing, and before `capture` goes out of
    // scope.
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace vornikel::test
