// The floor of start-up on a desktop: a Qt application that shows one empty main window
// and ends as soon as the window is on screen (exposed). The start-up benchmark times
// the program against it.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>
#include <cstdlib>

namespace {

class EndWhenShown : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(object);
    if (window != nullptr && event->type() == QEvent::Expose && window->isExposed()) {
      std::_Exit(0);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  EndWhenShown end;
  application.installEventFilter(&end);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.show();
  return application.exec();
}
