/*
 * Holds the main form for the whole program and turns escaped exceptions into a modal error box.
 * ErrorText makes the message and ShowError shows it with the main form as parent, or with no
 * parent while SetMainForm has not been called.
 */
#include "application.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

#include "io_error.h"

namespace vornikel::app {

namespace {
// A QPointer becomes null by itself when its widget is destroyed, so no caller has to reset it.
QPointer<QWidget>& MainFormPointer() {
    static QPointer<QWidget> form;
    return form;
}
}  // namespace

QTranslator* InstallToolkitTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_nl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Its parent would otherwise keep the useless translator until the application ends.
        delete translator;
        return nullptr;
    }
    return translator;
}

QWidget* MainForm() { return MainFormPointer().data(); }
void SetMainForm(QWidget* form) { MainFormPointer() = form; }

QString ApplicationTitle() { return QApplication::applicationName(); }

QString ErrorText(const std::exception& e) {
    if (const auto* io = dynamic_cast<const IoError*>(&e)) {
        return QFile::decodeName(io->Path().c_str()) + QStringLiteral(": ") + QString::fromUtf8(io->Reason());
    }
    return QString::fromUtf8(ReasonOf(e));
}

void ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, MainForm());
    box.setObjectName(QStringLiteral("ErrorBox"));
    // A file name is shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace vornikel::app
