#include "io_error.h"

#include <cstring>

namespace vornikel {

std::string SystemReason(int error) {
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(error, buf, sizeof buf);
    return text ? std::string(text) : std::string("error ") + std::to_string(error);
}

IoError::IoError(std::string path, int error)
    : std::runtime_error(path + ": " + SystemReason(error)), path_(std::move(path)), error_(error) {}

std::string IoError::Reason() const { return SystemReason(error_); }

}  // namespace vornikel
