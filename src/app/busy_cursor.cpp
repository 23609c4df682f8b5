/*
 * Pushes the wait cursor onto the application's override stack and pops it on destruction or
 * around a dialog.
 */
#include "busy_cursor.h"

#include <QApplication>

namespace vornikel::app {

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() {
    if (busy_) QApplication::restoreOverrideCursor();
}

int BusyCursor::MessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                           const std::vector<NlOwnButton>& own) {
    QApplication::restoreOverrideCursor();
    // Cleared before the dialog, so if that throws, the destructor does not restore a second time.
    busy_ = false;
    const int result = NlMessageDlg(msg, kind, buttons, 0, own);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
    return result;
}

}  // namespace vornikel::app
