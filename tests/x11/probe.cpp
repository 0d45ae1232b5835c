// The program as a user starts it, with a probe that writes to the file named by
// TAMBLET_PROBE_LOG what the real-X tests cannot read from outside: which control has
// the focus, the text of each error box, and each window's inside size when it is first
// drawn and whenever it changes after that. One line an event:
//   focus Form2.Button1
//   box Tamblet |File not found.
//   exposed Form2 338x121
//   resized Form2 300x100
// With TAMBLET_PROBE_END_WHEN_SHOWN set, the program ends as soon as the main window is
// on screen, for the start-up benchmark.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QSet>
#include <QTextStream>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "app/Kvz_setup.h"

namespace {

class Probe : public QObject {
 public:
  Probe(const char* path, bool endWhenShown)
      : log_(QString::fromLocal8Bit(path)), endWhenShown_(endWhenShown) {
    log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now != nullptr) Write("focus " + now->window()->objectName() + "." + now->objectName());
    });
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Exposure reaches the native window, not the widget it shows.
    if (auto* window = qobject_cast<QWindow*>(object)) {
      if (event->type() != QEvent::Expose || !window->isExposed()) return false;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window && !exposed_.contains(widget)) {
          exposed_.insert(widget);
          Write("exposed " + widget->objectName() + " " + Size(widget));
          if (endWhenShown_ && widget->objectName() == QLatin1String("Form1")) std::_Exit(0);
        }
      }
      return false;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow()) return false;
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        Write("box " + box->windowTitle() + "|" + box->text());
      }
    } else if (event->type() == QEvent::Resize && exposed_.contains(widget)) {
      Write("resized " + widget->objectName() + " " + Size(widget));
    } else if (event->type() == QEvent::Hide) {
      exposed_.remove(widget);
    }
    return false;
  }

 private:
  static QString Size(const QWidget* widget) {
    return QString::number(widget->width()) + "x" + QString::number(widget->height());
  }
  void Write(const QString& line) { log_.write((line + "\n").toUtf8()); }

  QFile log_;
  bool endWhenShown_;
  QSet<QWidget*> exposed_;
};

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before the probe watches it; the entry takes the
  // one that exists.
  QApplication application(argc, argv);
  const char* path = std::getenv("TAMBLET_PROBE_LOG");
  Probe probe(path != nullptr ? path : "/dev/null",
              std::getenv("TAMBLET_PROBE_END_WHEN_SHOWN") != nullptr);
  return KvzSetup(argc, argv);
}
