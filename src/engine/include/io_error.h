// The one error the engine raises: an input/output failure, with the file it concerns and the system's
// reason. The window and the command-line tool turn it into text for people.
#pragma once

#include <stdexcept>
#include <string>

namespace vornikel {

// The system's description of an errno value, as strerror gives it (safe on any thread).
std::string SystemReason(int error);

class IoError : public std::runtime_error {
public:
    IoError(std::string path, int error);

    const std::string& Path() const noexcept { return path_; }
    int Error() const noexcept { return error_; }
    // The system's description of the error, as strerror gives it.
    std::string Reason() const;

private:
    std::string path_;
    int error_;
};

}  // namespace vornikel
