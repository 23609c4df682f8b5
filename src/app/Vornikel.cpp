// Program start: the application titled "Vornikel", the main window, the event loop. The dialog unit's
// centring over the main window is on from the start (nldlg32.cpp).
#include <QApplication>

#include "application.h"
#include "uparser.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornikel"));
    vornikel::app::InstallToolkitTranslations();
    vornikel::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
