/*
 * Judges bytes as text by a table of accepted values, and a file by its first bytes, read through
 * SourceReader.
 */
#include "text_test.h"

#include <array>

#include "source_reader.h"

namespace vornikel {

namespace {
constexpr std::array<bool, 256> kAccepted = [] {
    std::array<bool, 256> t{};
    for (int c = 32; c < 256; ++c) t[c] = true;
    for (int c : {0, 9, 10, 13, 26}) t[c] = true;
    return t;
}();
}  // namespace

bool IsTextSample(std::string_view bytes) noexcept {
    if (bytes.empty()) return false;
    // One refused byte decides: 0 passes, 8 does not.
    for (const char ch : bytes) {
        if (!kAccepted[static_cast<unsigned char>(ch)]) return false;
    }
    return true;
}

bool IsAsciiFile(const std::string& fileName) noexcept { return SourceReader::FirstBytesAreText(fileName); }

}  // namespace vornikel
