#include "io_error.h"

#include <cstring>

namespace vornikel {

namespace {
std::string Describe(int error) {
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(error, buf, sizeof buf);
    return text ? std::string(text) : std::string("error ") + std::to_string(error);
}
}  // namespace

IoError::IoError(std::string path, int error)
    : std::runtime_error(path + ": " + Describe(error)), path_(std::move(path)), error_(error) {}

std::string IoError::Reason() const { return Describe(error_); }

}  // namespace vornikel
