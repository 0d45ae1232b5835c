// What the tests of the Qt backend reach beyond what the program uses: the steps of the
// request for a window's frame. Only tests include this header, and the file that
// implements it (the layer check holds the rest of the program to that).
#pragma once

namespace platform::ui::qt {

// Each request sent by RequestFrameExtents or FrameExtentsBeforeMapping
// (ui/qt/frame_extents.h) ("asked") and each pause while its answer is awaited
// ("waited"), told to the hook while it is set. Neither happens where no window manager
// that answers the request runs.
using FrameExtentsHook = void (*)(const char* step);
void SetFrameExtentsHook(FrameExtentsHook hook);

}  // namespace platform::ui::qt
