// The frame the desktop will put around a window, asked for before the window is
// mapped, so that the window can be mapped once, at its final outer size.
#pragma once

#include <QMargins>

class QWindow;

namespace platform::ui::qt {

// The frame's widths on each side for window, which must be created but not yet
// mapped. On X11 this asks the window manager (_NET_REQUEST_FRAME_EXTENTS) and waits a
// short while for its answer; where there is no such desktop, or it does not answer,
// the margins are null and the caller fits the frame once the window is shown.
QMargins FrameExtentsBeforeMapping(QWindow* window);

}  // namespace platform::ui::qt
