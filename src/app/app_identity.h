// Who the program is to the desktop: one application id names its desktop entry, its icon and its
// metadata, and the program sets it as its desktop file name so that task bars match its window to the
// entry. Its windows and dialogs carry that icon.
#pragma once

#include <QString>

namespace vornikel::app {

QString ApplicationId();

// Sets the desktop file name and the application's window icon: the icon theme's, or the copy built into
// the program where the theme has none (a build that is not installed).
void SetApplicationIdentity();

}  // namespace vornikel::app
