// Writing all of a byte string to a file descriptor, for the documents and for the messages alike.
#pragma once

#include <string_view>

namespace vornikel {

// Writes all of `bytes` to `fd`, a piece at a time if need be, going on after interrupted calls. False
// when a write fails (platform::LastError() says why): the engine then throws naming its file, the
// command line's messages have nowhere left to go. Part of the platform layer (platform_posix.cpp).
bool WriteAll(int fd, std::string_view bytes) noexcept;

}  // namespace vornikel
