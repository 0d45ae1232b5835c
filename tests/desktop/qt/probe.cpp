// The program as a user starts it, with a probe that writes to the file named by
// TAMBLET_PROBE_LOG what the real-X tests cannot read from outside: which control has
// the focus, the text, second line and icon of each message box, and each window's inside size when
// it is first drawn (with its outer size, frame included, as Qt knows the frame) and whenever it
// changes after that. One line an event:
//   focus Form2.Button1
//   box Tamblet |File not found.
//   detail Файл настроек «/home/u/setup.ini» не найден; ...   (the box's second line)
//   icon other                                                 ("warning" for a warning)
//   exposed Form2 338x121 outer 340x146
//   resized Form2 300x100
// With TAMBLET_PROBE_END_WHEN_SHOWN set, the program ends as soon as the main window is
// on screen, for the start-up benchmark. TAMBLET_PROBE_TRIGGER names menu commands or
// buttons ("N2", "Form2.Button3"; separated by blanks) that the probe triggers in turn
// once the main window is first on screen, where nothing can press keys (a Wayland
// compositor without input). The trigger "sync" waits until every shown window is drawn,
// then for a round trip to the window system with everything it sent handled, and logs
//   synced
// so that a test can tell that nothing more came of what it has seen. Each request for a
// window's frame sent to the window manager, and each pause while its answer is awaited,
// is logged as
//   frame asked
//   frame waited
// Each control that is disabled or enabled again, and each edit made read-only or
// editable again, once the main window is on screen, is logged as
//   shown Form1.Button1 disabled
//   shown Form1.Edit1 read-only
//   shown Form1.N2 enabled
//   shown Form1.Edit1 editable
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <utility>

#include "app/Kvz_setup.h"
#include "ui/qt/frame_extents.h"
#include "ui/qt/testing.h"

namespace {

class Probe : public QObject {
 public:
  Probe(const char* path, bool endWhenShown, const char* triggers)
      : log_(QString::fromLocal8Bit(path)),
        endWhenShown_(endWhenShown),
        triggers_(QString::fromLocal8Bit(triggers).split(' ', Qt::SkipEmptyParts)) {
    log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now != nullptr) Write("focus " + now->window()->objectName() + "." + now->objectName());
    });
  }

  // Writes one line to the log.
  void Write(const QString& line) { log_.write((line + "\n").toUtf8()); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Exposure reaches the native window, not the widget it shows.
    if (auto* window = qobject_cast<QWindow*>(object)) {
      if (event->type() != QEvent::Expose || !window->isExposed()) return false;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window && !exposed_.contains(widget)) {
          exposed_.insert(widget);
          Write("exposed " + widget->objectName() + " " + Size(widget) + " outer " +
                Size(widget->frameGeometry()));
          if (widget->objectName() == QLatin1String("Form1")) MainWindowShown();
        }
      }
      return false;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return false;
    if (!widget->isWindow()) {
      if (event->type() == QEvent::EnabledChange) {
        Shown(widget, widget->isEnabled() ? "enabled" : "disabled");
      } else if (auto* edit = qobject_cast<QLineEdit*>(widget);
                 edit != nullptr && event->type() == QEvent::ReadOnlyChange) {
        Shown(widget, edit->isReadOnly() ? "read-only" : "editable");
      }
      return false;
    }
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        Write("box " + box->windowTitle() + "|" + box->text());
        // Its second line and its icon, each on a line of its own; a warning's text of
        // several lines on one.
        if (!box->informativeText().isEmpty()) Write("detail " + box->informativeText());
        Write(QStringLiteral("icon ") +
              (box->icon() == QMessageBox::Warning ? "warning" : "other"));
      }
    } else if (event->type() == QEvent::Resize && exposed_.contains(widget)) {
      Write("resized " + widget->objectName() + " " + Size(widget));
    } else if (event->type() == QEvent::Hide) {
      exposed_.remove(widget);
    }
    return false;
  }

 private:
  static QString Size(const QWidget* widget) { return Size(widget->geometry()); }
  static QString Size(const QRect& rect) {
    return QString::number(rect.width()) + "x" + QString::number(rect.height());
  }

  void MainWindowShown() {
    if (endWhenShown_) std::_Exit(0);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // A menu is a top-level widget of its own, whose actions are its window's too.
      if (qobject_cast<QMenu*>(top) != nullptr) continue;
      for (QAction* action : top->findChildren<QAction*>()) {
        if (action->objectName().isEmpty() || action->menu() != nullptr) continue;
        connect(action, &QAction::enabledChanged, this,
                [this, action](bool enabled) { Shown(action, enabled ? "enabled" : "disabled"); });
      }
    }
    // Each after the events of the one before (a window it shows) are handled.
    for (const QString& name : std::exchange(triggers_, {})) {
      QTimer::singleShot(0, this, [this, name] { Trigger(name); });
    }
  }

  // Logs how a control of a window shows, once the main window is on screen.
  void Shown(QObject* control, const char* how) {
    if (exposed_.isEmpty()) return;
    QObject* window = control;
    while (window->parent() != nullptr) window = window->parent();
    Write("shown " + window->objectName() + "." + control->objectName() + " " + how);
  }

  // Triggers the menu command or button of that name ("N2", or "Form2.Button3" where the
  // name alone is not unique).
  void Trigger(const QString& name) {
    if (name == QLatin1String("sync")) return Sync();
    const QString window = name.section('.', 0, -2);
    const QString control = name.section('.', -1);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!window.isEmpty() && top->objectName() != window) continue;
      for (QAction* action : top->findChildren<QAction*>(control)) {
        if (action->menu() == nullptr) return action->trigger();
      }
      if (auto* button = top->findChild<QAbstractButton*>(control)) return button->click();
    }
    Write("no control " + name);
  }
  void Sync() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && !exposed_.contains(top)) {
        QTimer::singleShot(10, this, [this] { Sync(); });
        return;
      }
    }
    QGuiApplication::sync();
    Write(QStringLiteral("synced"));
  }
  QFile log_;
  bool endWhenShown_;
  QStringList triggers_;
  QSet<QWidget*> exposed_;
};

Probe* logging = nullptr;

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before the probe watches it; the entry takes the
  // one that exists.
  QApplication application(argc, argv);
  const char* path = std::getenv("TAMBLET_PROBE_LOG");
  const char* triggers = std::getenv("TAMBLET_PROBE_TRIGGER");
  Probe probe(path != nullptr ? path : "/dev/null",
              std::getenv("TAMBLET_PROBE_END_WHEN_SHOWN") != nullptr,
              triggers != nullptr ? triggers : "");
  logging = &probe;
  ui::qt::SetFrameExtentsHook(
      [](const char* step) { logging->Write(QStringLiteral("frame ") + QLatin1String(step)); });
  return KvzSetup(argc, argv);
}
