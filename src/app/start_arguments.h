// What the window's command line asks for: files or a directory to open, or --help and --version, which
// are answered on standard output before the application object exists, so they need no display.
//
//   vornikel                  the current directory, as always
//   vornikel DIR              that directory, shown the same way
//   vornikel FILE...          the first file's directory, with every given file in it selected
//
// A path that cannot be opened so is reported in one message once the window is shown; the rest opens.
#pragma once

#include <QStringList>

#include <string>
#include <vector>

namespace vornikel::app {

struct CommandLine {
    enum class Action { Open, Help, Version, UsageError };
    Action action = Action::Open;
    std::vector<std::string> paths;  // Open: the files or the directory, as given
    std::string error;               // UsageError: what is wrong, in Dutch
};

// The arguments after the program name. --help and --version win over anything else before "--".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const std::string& error);

// The paths as the file system has them; relative ones are taken from the current directory.
struct StartFiles {
    std::string directory;           // the directory to show; empty: the current one, as without paths
    std::vector<std::string> names;  // the files to select: names in `directory`, in the paths' order
    QStringList refused;             // one line for each path that is not opened, naming it and why
};
StartFiles ResolveStartFiles(const std::vector<std::string>& paths);

// The Dutch error dialog naming every refused path, once; nothing when none was refused.
void ReportRefused(const StartFiles& files);

}  // namespace vornikel::app
