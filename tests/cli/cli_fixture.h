// What the CLI's test files share: a source with every kind of markup, one that is not text, and a
// fixture that runs vornikel-cli in a temporary directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli_process.h"
#include "test_support.h"

namespace vornikel::test {

inline constexpr std::string_view kUnit =
    "unit Demo;\r\n{ it's a comment }\r\ninterface\r\nconst S = 'a < b & c';\r\n(* open\r\nstill *) end.\r\n";
// A control byte in the first 256 bytes: not text.
inline constexpr std::string_view kBinary =
    "\x7f"
    "ELF\x02\x01\x01";

class CliTest : public ::testing::Test {
protected:
    std::filesystem::path Put(const std::string& name, std::string_view bytes = kUnit) {
        const std::filesystem::path p = dir_.Path() / name;
        WriteFile(p, bytes);
        return p;
    }
    CliResult Run(const std::vector<std::string>& args, CliOptions o = {}) { return RunCli(dir_.Path(), args, o); }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(std::filesystem::symlink_status(dir_.Path() / name));
    }
    std::string Read(const std::string& name) const { return ReadFile(dir_.Path() / name); }
    // The names in the directory, sorted.
    std::vector<std::string> Names() const { return test::Names(dir_.Path()); }
    // A usage error: status 2, the message on the first line of standard error in the GNU form, the
    // usage line after it, nothing on standard output.
    static void ExpectUsageError(const CliResult& r, std::string_view message) {
        EXPECT_EQ(r.exitCode, 2);
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(first.starts_with("vornikel-cli: ")) << r.err;
        EXPECT_NE(first.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Gebruik: vornikel-cli --rtf|--html|--ansi"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    TempDir dir_;
};

}  // namespace vornikel::test
