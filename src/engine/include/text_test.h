// The quick test that decides whether a file may be converted as source text: its first 256 bytes.
#pragma once

#include <string>
#include <string_view>

namespace vornikel {

inline constexpr std::size_t kTextTestBytes = 256;

// True when the bytes are not empty and hold no control byte other than 0, tab, line feed, carriage
// return and 26.
bool IsTextSample(std::string_view firstBytes) noexcept;

// Opens the file as a conversion opens its source, reads its first 256 bytes and applies IsTextSample.
// Any failure (missing, unreadable, a directory, pipe, socket or device) is the answer false; nothing is
// thrown.
bool IsAsciiFile(const std::string& fileName) noexcept;

}  // namespace vornikel
