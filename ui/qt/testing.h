// What the tests of the Qt backend reach beyond what the program uses: the widgets
// behind the handles, and the steps of the request for a window's frame. Only tests
// include this header, and the file that implements it (the layer check holds the rest
// of the program to that).
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/qt/widgets.h"

namespace ui::qt {

// The widget of a form or control, the action of a menu item, and the menu a top-level
// item opens (nullptr for commands and separators).
inline QMainWindow* Widget(const Form* form) { return form->Internals().window; }
inline QLabel* Widget(const Label* label) { return label->Internals().widget; }
inline QLineEdit* Widget(const Edit* edit) { return edit->Internals().widget; }
inline QPushButton* Widget(const Button* button) { return button->Internals().widget; }
inline QWidget* Widget(const Bevel* bevel) { return bevel->Internals().widget; }
inline QAction* Action(const MenuItem* item) { return item->Internals().action; }
inline QMenu* Menu(const MenuItem* item) { return item->Internals().menu; }

// Each request sent by RequestFrameExtents or FrameExtentsBeforeMapping
// (ui/qt/frame_extents.h) ("asked") and each pause while its answer is awaited
// ("waited"), told to the hook while it is set. Neither happens where no window manager
// that answers the request runs.
using FrameExtentsHook = void (*)(const char* step);
void SetFrameExtentsHook(FrameExtentsHook hook);

}  // namespace ui::qt
