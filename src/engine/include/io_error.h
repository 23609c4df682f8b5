// The one error the engine raises: an input/output failure, with the file it concerns and the system's
// reason. The window and the command-line tool turn it into text for people.
#pragma once

#include <stdexcept>
#include <string>

namespace vornikel {

// The system's reason for an errno value in Dutch, whatever the locale, as both programs show it: the
// C library's own description translated by Debian's Dutch catalogue of the C library, or
// "systeemfout N" where that has none (or is not installed). Never the English text. Safe on any thread.
std::string SystemReason(int error);

// The reason a failure gives, for people: SystemReason for an IoError, for running out of memory and for
// a system error (whose own text is the C library's English one), else the exception's own text.
std::string ReasonOf(const std::exception& e);

class IoError : public std::runtime_error {
public:
    IoError(std::string path, int error);

    const std::string& Path() const noexcept { return path_; }
    int Error() const noexcept { return error_; }
    // SystemReason of the error.
    std::string Reason() const;

private:
    std::string path_;
    int error_;
};

}  // namespace vornikel
