// The Qt widgets behind the form API, and the insides of its handles. Only this backend
// and its tests include this header.
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/application.h"
#include "ui/common/tab_order.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/open_dialog.h"
#include "ui/types.h"

class QScrollArea;

namespace ui::qt {

inline QRect ToQRect(Bounds bounds) {
  return QRect(bounds.left, bounds.top, bounds.width, bounds.height);
}

// A line edit that keeps the bytes set into it (see Edit in the form API), with no
// length limit of its own.
class LineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit LineEdit(QWidget* parent);

  void SetBytes(const std::string& bytes);
  // The bytes last set when the shown text is still theirs, else the UTF-8 of the text.
  std::string Bytes() const;

 private:
  std::string bytes_;
  QString shown_;
};

// A label: plain text at the top left of its box, never a tab stop. Text whose first
// glyph reaches left of the pen (the foot of an italic letter) is indented by that much,
// so that no ink is cut off at the box's left edge.
class TextLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TextLabel(QWidget* parent);

  void SetBytes(const std::string& bytes);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void KeepInkInside();
};

// A push button that is never a default button: Enter in an edit presses nothing.
// With the focus, it is pressed by Space and also by Enter, as the focused button is on
// the platform the program was designed for.
class PushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PushButton(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The bevel: the top and left edges in the light colour and the bottom and right ones in
// the shadow colour for a raised bevel (the other way round for a lowered one), the
// bottom and right edges drawn last.
class BevelLine : public QWidget {
  Q_OBJECT

 public:
  BevelLine(QWidget* parent, BevelStyle style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BevelStyle style_;
};

// The window of a form: its client area scrolls inside it, and its outer size is fitted
// to the design once the desktop reports the frame.
class FormWindow : public QMainWindow {
  Q_OBJECT

 public:
  // mainWindow: whether this is the program's main window (the first form made).
  FormWindow(const char* name, bool mainWindow);

  QWidget* Client() const { return client_; }
  QScrollArea* ScrollArea() const { return scrollArea_; }
  // Outer bounds: the frame's top left corner and the outer size.
  void SetOuterBounds(QRect bounds);

  // Showing a window for the first time first asks the desktop for its frame, so that
  // the window is mapped once, at its final outer size.
  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Makes the inside the outer bounds less the frame, where the frame differs from the
  // one the size was last fitted to.
  void FitFrame(QMargins frame);

  QScrollArea* scrollArea_ = nullptr;
  QWidget* client_ = nullptr;
  QRect bounds_;
  bool mainWindow_ = false;
  bool askedForFrame_ = false;
  QMargins fittedFrame_;
};

// While it lives, a modal window of the application's own (the error box, the
// open-file dialog) is up; when it goes, the window that was active before is active
// again, and with it the control that had the focus there.
class ActiveWindowKept {
 public:
  ActiveWindowKept();
  ~ActiveWindowKept();
  ActiveWindowKept(const ActiveWindowKept&) = delete;
  ActiveWindowKept& operator=(const ActiveWindowKept&) = delete;

  // The window to give to the modal one as its transient parent (may be null).
  QWidget* Window() const { return window_; }

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

// Makes the error box at least as wide as the desktop needs to show its caption whole.
void KeepCaptionWhole(QMessageBox& box);

// Whether a file name matches one pattern of a filter ("*.kvz", "*.*", "a?c.txt").
bool MatchesPattern(const QString& pattern, const QString& fileName);

}  // namespace ui::qt

namespace ui {

struct Label::Impl {
  qt::TextLabel* widget;
};

struct Edit::Impl {
  qt::LineEdit* widget;
};

struct Button::Impl {
  qt::PushButton* widget;
};

struct Bevel::Impl {
  qt::BevelLine* widget;
};

struct MenuItem::Impl {
  QAction* action;
  QMenu* menu;  // the menu a top-level item opens; nullptr for commands and separators
};

struct OpenDialog::Impl {
  QString objectName;
  QString fileName;  // the last confirmed full name
};

struct Form::Impl {
  qt::FormWindow* window;
  common::TabOrder<QWidget*> tabOrder;
  QPointer<QWidget> focusBeforeRun;  // while a run goes on: the control to give the focus back to
};

}  // namespace ui

namespace ui::qt {

// Creates a control of form (each control's file makes its own: label.cpp, edit.cpp, ...)
// in the form's client area at its design place, and makes the area at least as large.
template <class Widget, class... Args>
Widget* PlaceControl(Form::Impl& form, const char* name, Bounds bounds, Args&&... args) {
  QWidget* client = form.window->Client();
  auto* widget = new Widget(client, std::forward<Args>(args)...);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(ToQRect(bounds));
  client->setMinimumSize(client->minimumSize().expandedTo(
      QSize(bounds.left + bounds.width, bounds.top + bounds.height)));
  return widget;
}

// Connects a signal of sender to a form's handler, run through Application::Call.
template <class Sender, class Signal>
void Connect(Sender* sender, Signal signal, QObject* context, std::function<void()> handler) {
  QObject::connect(sender, signal, context,
                   [handler = std::move(handler)] { Application::Instance().Call(handler); });
}

}  // namespace ui::qt
