#include "Misc.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace vornikel {

namespace {
ShellOpenHandler& Handler() {
    static ShellOpenHandler handler;
    return handler;
}
}  // namespace

void SetShellOpenHandler(ShellOpenHandler handler) { Handler() = std::move(handler); }

bool ShellOpen(const std::string& fileName) {
    // A file URL of the absolute path: the name reaches the launcher as a document, never through a
    // shell, so no character in it can run anything.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
    if (ec) return false;
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(absolute.c_str()));
    if (Handler()) return Handler()(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace vornikel
