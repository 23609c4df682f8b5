#include "app_identity.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

// The built-in icon lives in a static library, so it is registered by hand (outside any namespace).
static void RegisterBuiltInIcon() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace vornikel::app {

QString ApplicationId() { return QStringLiteral(VORNIKEL_APP_ID); }

void SetApplicationIdentity() {
    QGuiApplication::setDesktopFileName(ApplicationId());
    RegisterBuiltInIcon();
    QIcon builtIn;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files);
    while (sizes.hasNext()) builtIn.addFile(sizes.next());
    QApplication::setWindowIcon(QIcon::fromTheme(ApplicationId(), builtIn));
}

}  // namespace vornikel::app
