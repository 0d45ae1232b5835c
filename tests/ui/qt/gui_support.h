// Helpers of the GUI tests: a fresh start-up directory per test, the Qt widgets behind
// the windows' controls, and the driving of modal windows (the error box and the open-file dialog
// run their own event loop inside the handler that shows them, so the test's next step is queued
// before the click that opens them).
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/test_support.h"
#include "ui/qt/testing.h"
#include "ui/qt/widgets.h"

namespace gui_test {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui::qt::Action;
using ui::qt::Menu;
using ui::qt::Widget;

// A fresh temporary folder that is the current directory while the object lives.
class TempStartDir {
 public:
  TempStartDir();
  // The folder's full name as bytes, without a trailing "/".
  std::string Path() const;
  // Path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  testing_support::TempDir dir_;
  testing_support::CurrentDir current_;
};

// The process's current directory.
std::string CurrentDir();

// Runs step once the event loop, or the loop of a modal window, next runs.
void Later(std::function<void()> step);

// Posts an event and runs events until it is handled (up to 5 s), so that everything
// posted before it has been handled too; whether it was.
bool HandlePostedEvents();

// Runs step once the application's own event loop runs (Application::Run), not the loop
// of a box shown during start-up.
void InEventLoop(std::function<void()> step);

// Waits (running events) until the active modal window is a T; nullptr after 5 s.
template <class T>
T* WaitForModal() {
  T* found = nullptr;
  const bool appeared = QTest::qWaitFor(
      [&found] {
        found = qobject_cast<T*>(QApplication::activeModalWidget());
        return found != nullptr;
      },
      5000);
  return appeared ? found : nullptr;
}

// What an error box showed, read before it was dismissed with its OK button.
struct BoxSeen {
  bool shown = false;
  QString caption;
  QString text;
  QString detail;  // the second line, below the text
  // Whether the second line is shown unwrapped, or the box is as wide as a screen allows it
  // (five eighths of it) and the line is wrapped only because it is longer.
  bool detailUnwrappedOrWidest = true;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
  bool okButton = false;
  Qt::WindowModality modality = Qt::NonModal;
  bool modalWindow = false;  // the box is the application's modal window
  std::function<void()> whileShown;
};

// Arranges for the next error box to be read into seen (and seen.whileShown run while it
// is up) and dismissed by clicking OK.
void DismissNextBox(BoxSeen& seen);

// What a file dialog showed when it came up.
struct DialogSeen {
  bool shown = false;
  QString title;
  QStringList filters;
  QString selectedFilter;
  QString nameBox;
  QString folder;
  Qt::WindowModality modality = Qt::NonModal;
  bool resizable = false;
  std::function<void()> whileShown;  // run before the dialog is answered
};

// Arranges for the next file dialog to be read into seen and then answered as a user
// does: name typed into its name box and confirmed with Enter, or, when name is empty,
// cancelled with Esc.
void AnswerNextDialog(DialogSeen& seen, const QString& name);

// While it lives, records and dismisses every message box that comes up (for steps where
// none should, to count them, or to see each of several); whileShown runs while each is
// up, before it is dismissed.
class BoxWatcher {
 public:
  explicit BoxWatcher(std::function<void(QMessageBox& box)> whileShown = {});
  ~BoxWatcher();
  // Texts of the boxes seen so far.
  QStringList Texts() const { return texts_; }
  // Their icons, in the same order.
  QList<QMessageBox::Icon> Icons() const { return icons_; }

 private:
  QTimer* timer_;
  QStringList texts_;
  QList<QMessageBox::Icon> icons_;
};

// Types text into a widget that has the focus afterwards, replacing its content.
void TypeInto(QWidget* edit, const QString& text);
inline void TypeInto(const ui::Edit* edit, const QString& text) { TypeInto(Widget(edit), text); }

}  // namespace gui_test

namespace ui {
class Application;
}

namespace gui_test {

// The program as the entry starts it, without its event loop: the application object
// and both windows, created in the current directory. Tests drive the windows with
// events; modal windows run their own loops.
class Program {
 public:
  Program();
  ~Program();

 private:
  std::unique_ptr<ui::Application> application_;
};

// A start-up directory with "setup.ini" (templates name and end character).
void WriteSettings(const std::string& templatesName, const std::string& endText);

}  // namespace gui_test
