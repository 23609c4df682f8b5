// A file-type filter's mask, as the window's filter list and the command line's --mask both take it:
// patterns separated by ";" ("*.pas;*.dpr"), "*" and "?" as wildcards, letters compared without regard
// to case (Pascal sources from DOS and Windows often carry upper-case extensions such as .PAS), and
// "*.*" meaning every file, names without a dot included, as users of DOS and Windows filters expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornikel {

// A byte as masks compare names, and the window sorts them, without regard to case: ASCII letters in
// lower case, every other byte as it is (a name's bytes need not be in any known encoding).
constexpr char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The sources of Delphi and Free Pascal: units, Free Pascal's units, programs and projects, Lazarus's
// programs, include files. vornikel-cli's default mask, and one of the window's filters.
inline constexpr const char* kPascalSourcesMask = "*.pas;*.pp;*.dpr;*.lpr;*.inc";

class FileMask {
public:
    explicit FileMask(std::string_view mask = "*.*");
    bool Matches(std::string_view name) const noexcept;
    // The mask as it was given, for messages.
    const std::string& Text() const noexcept { return text_; }

private:
    std::string text_;
    std::vector<std::string> patterns_;
};

}  // namespace vornikel
