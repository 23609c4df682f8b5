// The command line of vornikel-cli, parsed into Options. Parsing never prints: it returns either the
// options, a request for help or the version, or a usage error in Dutch for main() to show.
#pragma once

#include <string>
#include <vector>

namespace vornikel::cli {

inline constexpr const char* kDefaultMask = "*.pas;*.dpr";
// More workers than this cannot help on any machine we run on; a typo like -j 1000000 is an error.
inline constexpr unsigned kMaxJobs = 1024;

struct Options {
    enum class Action { Convert, Help, Version, UsageError };

    Action action = Action::Convert;
    std::string error;  // the usage error, when action is UsageError

    bool rtf = false;
    std::string mask = kDefaultMask;
    bool recursive = false;
    bool toStdout = false;
    unsigned jobs = 0;  // 0: one per core
    std::vector<std::string> paths;
};

Options ParseArguments(int argc, const char* const* argv);

// The number of cores this process may run on.
unsigned DefaultJobs();

}  // namespace vornikel::cli
