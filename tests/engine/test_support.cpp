/*
 * Gives tests a scratch directory, whole-file reads and writes in binary mode, so that CRLF and
 * odd bytes survive unchanged, and the way back from an HTML document to its source text. Files
 * that cannot be opened and malformed markup throw std::runtime_error, which stops a test early.
 */
#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vornikel::test {

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("vornikel-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal through ec instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string HtmlBodyText(std::string_view doc) {
    constexpr std::string_view kOpen = "<pre><code>\r\n\r\n";
    constexpr std::string_view kClose = "\r\n\r\n</code></pre>";
    const auto begin = doc.find(kOpen);
    const auto end = doc.rfind(kClose);
    // The markers may not share their line ends: in "<pre><code>\r\n\r\n</code></pre>" the close
    // is found at 11, before the open ends at 15, and is refused.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + kOpen.size())
        throw std::runtime_error("no code block");
    std::string_view body = doc.substr(begin + kOpen.size(), end - begin - kOpen.size());
    std::string text;
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] == '<') {
            i = body.find('>', i);
            if (i == std::string_view::npos) throw std::runtime_error("open tag");
            ++i;
        } else if (body[i] == '&') {
            const auto semi = body.find(';', i);
            // With no ';' the slice cannot equal a known entity, so it throws below before i is
            // moved on.
            const std::string_view entity = body.substr(i, semi - i + 1);
            if (entity == "&lt;") text += '<';
            else if (entity == "&gt;") text += '>';
            else if (entity == "&amp;") text += '&';
            else throw std::runtime_error("unknown entity " + std::string(entity));
            i = semi + 1;
        } else {
            text += body[i++];
        }
    }
    return text;
}

}  // namespace vornikel::test
