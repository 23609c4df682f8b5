/*
 * Records the modal dialog that a timer tick finds open and then answers it, so that a test can
 * call code that blocks in a dialog. The timer still fires then, because a modal dialog's exec
 * runs an event loop of its own. Unless the answer is Escape, a message box gets its first button
 * pressed and another dialog the button whose object name is answer_, or OK when that is empty.
 */
#include "dialog_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace vornikel::test {

DialogRecorder::DialogRecorder(QString answer) : answer_(std::move(answer)) {
    connect(&timer_, &QTimer::timeout, this, &DialogRecorder::Poll);
    timer_.start(5);
}

void DialogRecorder::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    ShownDialog shown;
    shown.title = modal->windowTitle();
    shown.objectName = modal->objectName();
    shown.busyCursor = QApplication::overrideCursor() != nullptr;
    QPushButton* press = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown.text = box->text();
        shown.errorIcon = box->icon() == QMessageBox::Critical;
        for (QAbstractButton* b : box->buttons()) shown.buttons << b->text();
        press = qobject_cast<QPushButton*>(box->buttons().value(0));
    } else {
        if (auto* label = modal->findChild<QLabel*>(QStringLiteral("Message"))) shown.text = label->text();
        const auto buttons = modal->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
        for (QPushButton* b : buttons) shown.buttons << b->text();
        press = modal->findChild<QPushButton*>(answer_.isEmpty() ? QStringLiteral("OK") : answer_);
        // No button has that name, as is usual for "Escape": the first direct child button stands
        // in.
        if (!press && !buttons.isEmpty()) press = buttons.front();
    }
    dialogs.push_back(shown);
    // The entry is already in dialogs, so the callback can read it while the dialog is still open.
    if (whileShown) whileShown();
    if (answer_ == QStringLiteral("Escape")) {
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
        if (QApplication::activeModalWidget() != modal) return;
        // The key did nothing: answer as by default, so that the test goes on and shows it.
    }
    if (press)
        press->click();
    else
        modal->close();
}

}  // namespace vornikel::test
