// Support functions of the conversion run: the quick text test of a file (the engine's) and handing a
// finished document to the desktop, which opens it in the program associated with its type.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "text_test.h"

class QUrl;

namespace vornikel {

// Called on the window's thread, from the event loop, with the document's absolute path when the desktop
// could not open it.
using ShellOpenFailed = std::function<void(const QString& absolutePath)>;

// Hands the document `fileName` (relative to the current directory or absolute) to the desktop's opener
// and returns at once: the opener may only end when the browser it started closes. True when the opener
// was asked to start. If it cannot be started or ends with a failure status, `failed` is called later,
// once; when it opens the document nothing more happens.
bool ShellOpen(const std::string& fileName, ShellOpenFailed failed = {});

// What ShellOpen hands the document's URL to instead of the desktop's opener, answering at once whether
// it opened. Tests set it so that no browser starts; an empty function restores the desktop's opener.
using ShellOpenHandler = std::function<bool(const QUrl&)>;
void SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace vornikel
