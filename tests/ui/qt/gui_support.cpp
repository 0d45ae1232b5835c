#include "gui_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "app/Kvz_setup.h"
#include "ui/application.h"

namespace gui_test {

TempStartDir::TempStartDir() : current_(dir_.Path()) {}

std::string TempStartDir::Path() const { return std::filesystem::canonical(dir_.Path()).native(); }

std::string TempStartDir::File(const std::string& name) const { return Path() + "/" + name; }

std::string CurrentDir() { return std::filesystem::current_path().native(); }

void Later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

bool HandlePostedEvents() {
  bool handled = false;
  QMetaObject::invokeMethod(
      qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
  return QTest::qWaitFor([&handled] { return handled; }, 5000);
}

void InEventLoop(std::function<void()> step) {
  QTimer::singleShot(5, qApp, [step = std::move(step)]() mutable {
    if (ui::Application::Instance().Running()) {
      step();
    } else {
      InEventLoop(std::move(step));
    }
  });
}

void DismissNextBox(BoxSeen& seen) {
  // Looked for every 10 ms rather than waited for: the box of a run comes once the run's
  // thread has ended, in the event loop that a wait here would hold.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [&seen, timer, deadline = QDeadlineTimer(5000)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      if (deadline.hasExpired()) timer->deleteLater();
      return;
    }
    timer->stop();
    timer->deleteLater();
    seen.shown = true;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.detail = box->informativeText();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      const int whole = label->fontMetrics().horizontalAdvance(label->text());
      const int widest = QGuiApplication::primaryScreen()->availableGeometry().width() * 5 / 8;
      seen.detailUnwrappedOrWidest = label->width() >= std::min(whole, widest);
    }
    seen.icon = box->icon();
    seen.buttonCount = int(box->buttons().size());
    seen.okButton = box->button(QMessageBox::Ok) != nullptr;
    seen.modality = box->windowModality();
    seen.modalWindow = QGuiApplication::modalWindow() == box->windowHandle();
    if (seen.whileShown) seen.whileShown();
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      QTest::mouseClick(ok, Qt::LeftButton);
    } else {
      box->reject();
    }
  });
  timer->start(10);
}

void AnswerNextDialog(DialogSeen& seen, const QString& name) {
  Later([&seen, name] {
    auto* dialog = WaitForModal<QFileDialog>();
    if (dialog == nullptr) return;
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen.shown = true;
    seen.title = dialog->windowTitle();
    seen.filters = dialog->nameFilters();
    seen.selectedFilter = dialog->selectedNameFilter();
    seen.nameBox = nameBox->text();
    seen.folder = dialog->directory().absolutePath();
    seen.modality = dialog->windowModality();
    seen.resizable = dialog->isSizeGripEnabled();
    if (seen.whileShown) seen.whileShown();
    if (name.isEmpty()) {
      QTest::keyClick(nameBox, Qt::Key_Escape);
    } else {
      // As a user does: in the active dialog, the name typed into the focused name box.
      if (!QTest::qWaitForWindowActive(dialog)) {
        dialog->reject();
        return;
      }
      TypeInto(nameBox, name);
      // The completion list that typing opens has the keyboard: Enter goes there.
      QWidget* popup = nameBox->completer() != nullptr ? nameBox->completer()->popup() : nullptr;
      QTest::keyClick(popup != nullptr && popup->isVisible() ? popup : nameBox, Qt::Key_Return);
      if (dialog->isVisible()) QTest::keyClick(nameBox, Qt::Key_Return);
    }
    if (dialog->isVisible()) dialog->reject();  // not answered: end the test's wait
  });
}

BoxWatcher::BoxWatcher(std::function<void(QMessageBox& box)> whileShown)
    : timer_(new QTimer(qApp)) {
  QObject::connect(timer_, &QTimer::timeout, [this, whileShown = std::move(whileShown)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    texts_ << box->text();
    if (whileShown) whileShown(*box);
    icons_ << box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  timer_->start(10);
}

BoxWatcher::~BoxWatcher() { delete timer_; }

void TypeInto(QWidget* edit, const QString& text) {
  edit->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    line->selectAll();
    if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Delete);
  }
  // Key events carry their text, so that Cyrillic letters type too (keyClicks sends
  // Latin-1 only).
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c),
                        Qt::NoModifier);
  }
}

}  // namespace gui_test

namespace gui_test {

namespace {
int argc = 1;
char name[] = "tamblet";
char* argv[] = {name, nullptr};
}  // namespace

Program::Program()
    : application_(std::make_unique<ui::Application>(argc, argv, TambletIdentity())) {
  StartWindows(*application_);
}

Program::~Program() = default;

void WriteSettings(const std::string& templatesName, const std::string& endText) {
  WriteBytes("setup.ini", templatesName + "\r\n" + endText);
}

}  // namespace gui_test
