/*
 * Finds temporary documents from outside the converter, by names on disk or a process's open
 * descriptors, and reads the build's sanitizer setting.
 */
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

bool WritesADocumentIn(pid_t pid, const fs::path& dir) {
    // /proc links hold resolved paths, so `dir` is resolved too; the slash keeps /tmp/ab from
    // matching /tmp/a.
    const std::string prefix = fs::weakly_canonical(dir).string() + '/';
    std::error_code error;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(e.path(), error).string();
        // A descriptor may close between the listing and this read; it is then passed over.
        if (error || !target.starts_with(prefix)) continue;
        const std::string_view name = std::string_view(target).substr(prefix.size());
        if (name.starts_with(".vornikel-") || (name.starts_with('#') && name.ends_with(" (deleted)"))) return true;
    }
    return false;
}

// Any non-empty macro text counts as sanitized.
bool Sanitized() { return std::string_view(VORNIKEL_SANITIZE).size() > 0; }

}  // namespace vornikel::faults
