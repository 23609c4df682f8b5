// Support functions of the conversion run: the quick text test of a file (the engine's) and handing a
// finished document to the desktop, which opens it in the program associated with its type.
#pragma once

#include <functional>
#include <string>

#include "text_test.h"

class QUrl;

namespace vornikel {

// Opens the document `fileName` (relative to the current directory or absolute) with the desktop's
// default program. True when the launcher started.
bool ShellOpen(const std::string& fileName);

// What ShellOpen hands the document's URL to; the desktop's URL handler unless replaced. Tests replace it
// so that no browser starts. An empty function restores the desktop's.
using ShellOpenHandler = std::function<bool(const QUrl&)>;
void SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace vornikel
