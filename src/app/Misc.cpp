#include "Misc.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace vornikel {

namespace {

ShellOpenHandler& Handler() {
    static ShellOpenHandler handler;
    return handler;
}

// The report comes from a fresh turn of the event loop, never from inside the opener's own signal.
void ReportLater(const ShellOpenFailed& failed, const QString& path) {
    if (!failed) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [failed, path] { failed(path); }, Qt::QueuedConnection);
}

}  // namespace

void SetShellOpenHandler(ShellOpenHandler handler) { Handler() = std::move(handler); }

bool ShellOpen(const std::string& fileName, ShellOpenFailed failed) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
    const QString path = QFile::decodeName(absolute.c_str());
    if (ec) {
        ReportLater(failed, QFile::decodeName(fileName.c_str()));
        return false;
    }
    if (Handler()) {
        const bool opened = Handler()(QUrl::fromLocalFile(path));
        if (!opened) ReportLater(failed, path);
        return opened;
    }

    // The desktop's opener with the absolute path as its one argument: no shell, so no character of the
    // name can run anything, and the opener chooses the program for the document's type.
    //
    // The process object is the child's only handle: it reaps the child when it ends (no zombie) and then
    // goes. It has no parent and is never deleted while the child runs, not even when the program ends,
    // because deleting a running QProcess kills the child, and the opener may be the browser itself or
    // its parent. A child still running at exit is left to run on and is reaped by the system.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);  // its complaints reach our terminal
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed, path](QProcess::ProcessError e) {
        // Other errors of a started child are followed by `finished`.
        if (e != QProcess::FailedToStart) return;
        ReportLater(failed, path);
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed, path](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) ReportLater(failed, path);
                         opener->deleteLater();
                     });
    opener->start();
    return true;
}

}  // namespace vornikel
