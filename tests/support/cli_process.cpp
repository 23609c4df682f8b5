/*
 * Runs a program as a child process for a test and collects its exit code, output and peak memory.
 * The constructor prepares the descriptors, forks, and starts helper threads where input must be
 * fed or a terminal drained; Wait then polls until the child ends or its time is up, joins the
 * threads and gathers the results. The reaped flag guards the process number: once the child has
 * been waited for, it is neither signalled nor waited for again. The remaining functions let tests
 * run code and own files as an unprivileged user.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <grp.h>
#include <stdexcept>

namespace vornikel::test {

namespace fs = std::filesystem;

namespace {

// Follows the shell's convention: exit(3) gives 3, and death by SIGKILL, signal 9, gives 137.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Builds the null-terminated array execve takes. The pointers lead into the given strings, which
// must stay alive and unchanged while the array is used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

int OpenOrThrow(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string());
    return fd;
}

// Resetting to -1 makes a second call harmless; otherwise it could close an unrelated file that
// had been given the same number.
void CloseIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Writes everything, or stops when the reader has gone. SIGPIPE is held back meanwhile: it would end
// the test itself.
bool WriteAll(int fd, std::string_view bytes) {
    sigset_t pipeOnly, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    // The mask belongs to the calling thread, and so does the SIGPIPE a failed write raises, so
    // this works on the feeder thread as well as on the test's own.
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    bool ok = true;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // A write may take only part: if 65,536 of 100,000 bytes went out, the next round offers
        // the other 34,464.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The blocked signal is still pending and would strike as soon as the old mask returns, so it
    // is taken off first. The zero timeout keeps this from waiting when none is pending.
    if (!ok && errno == EPIPE) {
        const timespec now{};
        while (sigtimedwait(&pipeOnly, nullptr, &now) == SIGPIPE) {}
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

}  // namespace

CliProcess::CliProcess(const fs::path& cwd, const std::vector<std::string>& args, CliOptions options)
    : options_(std::move(options)) {
    // Opened first: a missing input file is the test's mistake, and nothing is left to clean up.
    int childIn = -1;
    if (options_.input.kind == Stdin::Kind::kFile) childIn = OpenOrThrow(options_.input.file, O_RDONLY);
    std::vector<std::string> argv;
    // Only root can change user; an unprivileged test starts the program directly. setpriv
    // replaces itself with the program, so the process number still belongs to the program being
    // tested.
    if (options_.asNobody && ::geteuid() == 0) {
        argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobodyUid), "--regid=" + std::to_string(kNobodyGid),
                "--clear-groups", "--"};
    }
    argv.push_back(VORNIKEL_BINARY_DIR "/" + options_.program);
    argv.insert(argv.end(), args.begin(), args.end());
    // A fixed environment keeps the tester's own locale and variables out of the results; the
    // sanitizer options are passed on so that they apply to the child too.
    std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    }
    env.insert(env.end(), options_.environment.begin(), options_.environment.end());

    // Every descriptor is opened here, close-on-exec, so the child only has the three it is given.
    // Output goes to files, not pipes, so a chatty child cannot block on a full pipe; they are opened
    // before setpriv drops root, so they need not be writable by the unprivileged user.
    const Stdin::Kind in = options_.input.kind;
    int childOut = -1, childErr = -1, slave = -1;
    const bool terminal = options_.onTerminal || in == Stdin::Kind::kTerminal;
    if (terminal) {
        if (::openpty(&terminalFd_, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        ::fcntl(terminalFd_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        // What the test types is input only, not echoed into the output it reads back.
        termios t{};
        ::tcgetattr(slave, &t);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    if (options_.onTerminal) {
        // Both streams share the terminal, so their output arrives mixed, in the order it was
        // written.
        childOut = childErr = slave;
    } else {
        childOut = OpenOrThrow(capture_.Path() / "out", O_WRONLY | O_CREAT | O_TRUNC);
        childErr = OpenOrThrow(capture_.Path() / "err", O_WRONLY | O_CREAT | O_TRUNC);
    }
    switch (in) {
        case Stdin::Kind::kNull: childIn = OpenOrThrow("/dev/null", O_RDONLY); break;
        case Stdin::Kind::kFile: break;  // opened above
        case Stdin::Kind::kTerminal: childIn = slave; break;
        case Stdin::Kind::kClosed: break;
        case Stdin::Kind::kBytes:
        case Stdin::Kind::kPipe: {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            childIn = ends[0];
            // The write end is close-on-exec, so the child holds no copy of it and sees the end of
            // its input once this side closes it.
            stdinFd_ = ends[1];
            break;
        }
    }

    // Built before the fork because allocating memory in the child could hang on a lock that
    // another thread held at that moment.
    const auto p = Pointers(argv);
    const auto e = Pointers(env);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + options_.program);
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (terminal && (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0)) ::_exit(127);
        // A kClosed input leaves childIn at -1, and the child then starts with no descriptor 0. A
        // failed step ends the child with 127, which the test sees as its exit code.
        if (childIn >= 0 ? ::dup2(childIn, 0) < 0 : ::close(0) != 0) ::_exit(127);
        if (::dup2(childOut, 1) < 0 || ::dup2(childErr, 2) < 0) ::_exit(127);
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::execve(p[0], p.data(), e.data());
        ::_exit(127);
    }
    started_ = std::chrono::steady_clock::now();

    // The terminal may stand under several of these names, so it is skipped here and closed once
    // below. The test must give up its copies: the drainer sees no end while the slave side is
    // open here, and a write to a dead child fails only when no read end is left.
    for (int fd : {childIn, childOut, childErr, slave}) {
        if (fd >= 0 && fd != slave) ::close(fd);
    }
    if (slave >= 0) ::close(slave);
    // Input larger than the pipe's buffer would block the constructor until the child read it, so
    // a thread writes it.
    if (in == Stdin::Kind::kBytes) {
        feeder_ = std::thread([this] {
            WriteAll(stdinFd_, options_.input.bytes);
            CloseIfOpen(stdinFd_);
        });
    }
    // Read continuously, or a child with much output would block on a full terminal. The text
    // belongs to this thread until it is joined.
    if (options_.onTerminal) {
        drainer_ = std::thread([this] {
            char buf[4096];
            for (;;) {
                const ssize_t n = ::read(terminalFd_, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;  // EIO once the child has closed its side
                terminalOutput_.append(buf, static_cast<std::size_t>(n));
            }
        });
    }
}

// The order matters: killing the child releases a feeder or drainer blocked on it, and the
// descriptors are closed only after both threads have stopped using them.
CliProcess::~CliProcess() {
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        Reap(0);
    }
    if (feeder_.joinable()) feeder_.join();
    if (drainer_.joinable()) drainer_.join();
    CloseIfOpen(stdinFd_);
    CloseIfOpen(terminalFd_);
}

// With WNOHANG a child still running makes wait4 return 0, and nothing changes. On Linux ru_maxrss
// is in KiB.
void CliProcess::Reap(int options) {
    rusage ru{};
    if (::wait4(pid_, &status_, options, &ru) == pid_) {
        reaped_ = true;
        peakRssKb_ = ru.ru_maxrss;
    }
}

bool CliProcess::Running() {
    if (!reaped_) Reap(WNOHANG);
    return !reaped_;
}

// False means the pipe was closed or its reader has gone. Other kinds of input throw; for kBytes
// the feeder thread is the one that writes.
bool CliProcess::WriteStdin(std::string_view bytes) {
    if (options_.input.kind == Stdin::Kind::kPipe) return stdinFd_ >= 0 && WriteAll(stdinFd_, bytes);
    if (options_.input.kind == Stdin::Kind::kTerminal) return WriteAll(terminalFd_, bytes);
    throw std::logic_error("the test does not write this child's standard input");
}

void CliProcess::CloseStdin() {
    if (options_.input.kind == Stdin::Kind::kPipe) CloseIfOpen(stdinFd_);
    // Closing a terminal would hang it up; end its input as a user does, with Ctrl-D: the first one
    // hands over a line typed so far, the second reads as the end.
    if (options_.input.kind == Stdin::Kind::kTerminal) WriteAll(terminalFd_, "\x04\x04");
}

CliResult CliProcess::Wait() {
    CliResult result;
    // wait4 has no timeout, so the child is polled every 5 ms. A child killed at the limit is
    // still reaped, and its output so far is returned.
    while (Running()) {
        if (std::chrono::steady_clock::now() - started_ > options_.limit) {
            result.timedOut = true;
            ::kill(pid_, SIGKILL);
            Reap(0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (feeder_.joinable()) feeder_.join();
    result.exitCode = ExitCodeOf(status_);
    result.peakRssKb = peakRssKb_;
    // On a terminal everything lands in err and out stays empty. The join must come before the
    // text is read.
    if (options_.onTerminal) {
        if (drainer_.joinable()) drainer_.join();
        result.err = terminalOutput_;
    } else {
        result.out = ReadFile(capture_.Path() / "out");
        result.err = ReadFile(capture_.Path() / "err");
    }
    return result;
}

// Nobody writes to the child here, so with kPipe a child that reads its input would wait until the
// limit.
CliResult RunCli(const fs::path& cwd, const std::vector<std::string>& args, CliOptions options) {
    return CliProcess(cwd, args, std::move(options)).Wait();
}

std::string NotText(const std::string& name) { return "vornikel-cli: \"" + name + "\" is geen ASCII bestand.\n"; }

bool CanTestPermissions() {
    if (::geteuid() != 0) return true;
    return ::access("/usr/bin/setpriv", X_OK) == 0;
}

// Does nothing unless run as root. The root directory is changed separately because the iterator
// leaves it out, and lchown changes a symbolic link itself, not its target.
void GiveToNobody(const fs::path& root) {
    if (::geteuid() != 0) return;
    if (::lchown(root.c_str(), kNobodyUid, kNobodyGid) != 0) throw std::runtime_error("chown failed");
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (::lchown(e.path().c_str(), kNobodyUid, kNobodyGid) != 0) throw std::runtime_error("chown failed");
    }
}

// The fork keeps the loss of privileges out of the test process. Groups go first and the user
// last, since after setuid the right to change groups is gone. Only the body's low eight bits come
// back; 125 means the privileges could not be dropped, 124 that the body threw, and -1 that the
// fork failed or the child did not exit normally.
int RunAsNobody(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGid) != 0 || ::setuid(kNobodyUid) != 0)) {
            ::_exit(125);
        }
        int code = 124;
        try {
            code = body();
        } catch (...) {}
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace vornikel::test
