// What the program as a whole provides to its parts: which window is the main one (the dialogs centre
// over it) and the top-level error display, where an error that a handler does not deal with ends up.
#pragma once

#include <QString>

#include <exception>

class QTranslator;
class QWidget;

namespace vornikel::app {

// Puts the toolkit's own texts (context menus and the like) into Dutch, whatever the system's language,
// from the toolkit's installed translations. Where they are missing those texts stay English (nullptr).
// The translator belongs to the application object.
QTranslator* InstallToolkitTranslations();

// The main window, or nullptr before it exists and after it is gone.
QWidget* MainForm();
void SetMainForm(QWidget* form);

// The application title: the task-bar text and the title of the top-level error box.
QString ApplicationTitle();

// The text of an error for people: for an input/output failure "NAME: the system's reason", the reason
// in Dutch as for any failure the C library describes.
QString ErrorText(const std::exception& e);

// The top-level error display: a modal box titled with the application title, with the error icon, the
// text and an OK button.
void ShowError(const QString& text);

// Runs a handler; an error it lets escape goes to the top-level error display and the window goes on.
template <class Handler>
void RunHandler(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    }
}

}  // namespace vornikel::app
