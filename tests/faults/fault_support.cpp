#include "fault_support.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vornikel::faults {

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

CliProcess::CliProcess(const fs::path& cwd, const std::vector<std::string>& args, CliOptions options)
    : options_(options) {
    std::string pattern = (fs::temp_directory_path() / "vornikel-capture-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    capture_ = pattern;

    std::vector<std::string> argv;
    if (options.asNobody && ::geteuid() == 0) {
        argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobodyUid),
                "--regid=" + std::to_string(kNobodyGid), "--clear-groups", "--"};
    }
    argv.push_back(VORNIKEL_BINARY_DIR "/vornikel-cli");
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    }

    // Output goes to files, not pipes, so a chatty child cannot block on a full pipe. The files are
    // opened before setpriv drops root, so they need not be writable by the unprivileged user.
    const fs::path outPath = capture_ / "out";
    const fs::path errPath = capture_ / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    const auto p = Pointers(argv);
    const auto e = Pointers(env);
    const int rc = ::posix_spawn(&pid_, p[0], &actions, nullptr, p.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start vornikel-cli");
    started_ = std::chrono::steady_clock::now();
}

CliProcess::~CliProcess() {
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(capture_, ec);
}

bool CliProcess::Running() {
    if (reaped_) return false;
    rusage ru{};
    const pid_t r = ::wait4(pid_, &status_, WNOHANG, &ru);
    if (r == pid_) {
        reaped_ = true;
        peakRssKb_ = ru.ru_maxrss;
    }
    return !reaped_;
}

ChildResult CliProcess::Wait() {
    ChildResult result;
    while (Running()) {
        if (std::chrono::steady_clock::now() - started_ > options_.limit) {
            result.timedOut = true;
            ::kill(pid_, SIGKILL);
            rusage ru{};
            ::wait4(pid_, &status_, 0, &ru);
            reaped_ = true;
            peakRssKb_ = ru.ru_maxrss;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exitCode = ExitCodeOf(status_);
    result.peakRssKb = peakRssKb_;
    result.out = Slurp(capture_ / "out");
    result.err = Slurp(capture_ / "err");
    return result;
}

ChildResult RunCli(const fs::path& cwd, const std::vector<std::string>& args, CliOptions options) {
    return CliProcess(cwd, args, options).Wait();
}

bool CanTestPermissions() {
    if (::geteuid() != 0) return true;
    return ::access("/usr/bin/setpriv", X_OK) == 0;
}

void GiveToNobody(const fs::path& root) {
    if (::geteuid() != 0) return;
    if (::lchown(root.c_str(), kNobodyUid, kNobodyGid) != 0) throw std::runtime_error("chown failed");
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (::lchown(e.path().c_str(), kNobodyUid, kNobodyGid) != 0) throw std::runtime_error("chown failed");
    }
}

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
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> HiddenFiles(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
        if (e.path().filename().string().starts_with('.')) found.push_back(e.path().string());
    }
    return found;
}

bool Sanitized() { return std::string_view(VORNIKEL_SANITIZE).size() > 0; }

std::string NotText(const std::string& name) { return "\"" + name + "\"\nis geen ASCII bestand.\n"; }

}  // namespace vornikel::faults
