// Opening the display the windows are shown on.
#pragma once

#include <QApplication>
#include <memory>

namespace ui::qt {

// Makes the program's QApplication, which connects to the desktop's display (X11 or
// Wayland, as Qt chooses). Where no display can be opened (neither DISPLAY nor
// WAYLAND_DISPLAY set, or the one named cannot be reached), writes one line
// "<program>: no display: <why>" to standard error and ends the process with status 1,
// instead of Qt's abort. Qt's own warnings about the platform are held back while it
// connects and passed on unchanged once it has connected.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, const char* program);

}  // namespace ui::qt
