#include "test_support.h"

#include <fstream>
#include <stdlib.h>
#include <sstream>
#include <stdexcept>

namespace vornikel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornikel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Open to other users: some tests run the converter as an unprivileged one.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
}

TempDir::~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Permission tests may leave a locked directory behind; open it up so it can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    }
    fs::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string HtmlBodyText(std::string_view doc) {
    constexpr std::string_view kOpen = "<pre><code>\r\n\r\n";
    constexpr std::string_view kClose = "\r\n\r\n</code></pre>";
    const auto begin = doc.find(kOpen);
    const auto end = doc.rfind(kClose);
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
