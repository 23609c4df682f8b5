// The one error the engine raises: an input/output failure, with the file it concerns and the system's
// reason. The window and the command-line tool turn it into text for people.
#pragma once

#include <stdexcept>
#include <string>

#include "platform.h"

namespace vornikel {

// The system's reason for a failure in Dutch, whatever the locale and the system, as both programs show
// it: our own text for each kind of failure people meet; for the rest, the C library's own description
// translated by Debian's Dutch catalogue of the C library, or "systeemfout N" where that has none (or is
// not installed). Never the English text. Safe on any thread.
std::string SystemReason(platform::Error error);
// The same for the system's error number `error`.
std::string SystemReason(int error);

// The reason a failure gives, for people: SystemReason for an IoError, for running out of memory and for
// a system error (whose own text is the C library's English one), else the exception's own text.
std::string ReasonOf(const std::exception& e);

class IoError : public std::runtime_error {
public:
    IoError(std::string path, platform::Error error);
    // `error`: the system's number.
    IoError(std::string path, int error) : IoError(std::move(path), platform::ErrorOf(error)) {}

    const std::string& Path() const noexcept { return path_; }
    // The system's number.
    int Error() const noexcept { return error_.code; }
    platform::ErrorKind Kind() const noexcept { return error_.kind; }
    // SystemReason of the error.
    std::string Reason() const;

private:
    std::string path_;
    platform::Error error_;
};

}  // namespace vornikel
