#include "fault_support.h"

#include <algorithm>
#include <string_view>

namespace vornikel::faults {

std::vector<std::string> HiddenFiles(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
        if (e.path().filename().string().starts_with('.')) found.push_back(e.path().string());
    }
    return found;
}

bool Sanitized() { return std::string_view(VORNIKEL_SANITIZE).size() > 0; }

}  // namespace vornikel::faults
