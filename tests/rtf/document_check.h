// Properties every document the RTF reader returns must have, whatever its input; shared by the tests
// and the fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rtf_reader.h"

namespace vornikel::rtf::check {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
inline bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 1;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if (d < lo || d > hi) return false;
            lo = 0x80;
            hi = 0xBF;
        }
        i += len;
    }
    return true;
}

// The first broken property of `doc`, or an empty string.
inline std::string Problem(const Document& doc) {
    for (std::size_t k = 0; k < doc.runs.size(); ++k) {
        const Run& r = doc.runs[k];
        const std::string at = "run " + std::to_string(k) + ": ";
        if (r.text.empty()) return at + "empty";
        if (!IsValidUtf8(r.text)) return at + "text is not UTF-8";
        if (!IsValidUtf8(r.style.font)) return at + "font name is not UTF-8";
        if (k > 0 && r.style == doc.runs[k - 1].style) return at + "same style as the run before";
    }
    return {};
}

}  // namespace vornikel::rtf::check
