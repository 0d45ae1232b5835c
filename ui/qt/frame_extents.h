// The frame the desktop will put around a window, asked for before the window is
// mapped, so that the window can be mapped once, at its final outer size.
#pragma once

#include <QMargins>

class QWindow;

namespace ui::qt {

// Asks the desktop for the frame it will give window, which must be created but not yet
// mapped (on X11: _NET_REQUEST_FRAME_EXTENTS to the window manager, where one that
// supports it runs). Does not wait.
void RequestFrameExtents(QWindow* window);

// The frame's widths on each side, as the desktop answered the request (asked again when
// there is no answer yet), waiting a short while for the answer; where there is no such desktop, or
// it does not answer, the margins are null and the caller fits the frame once the window is shown.
QMargins FrameExtentsBeforeMapping(QWindow* window);

}  // namespace ui::qt
