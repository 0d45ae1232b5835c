// The floors of start-up on a desktop: a Qt application that shows one main window and
// ends as soon as the window is on screen (exposed). Without arguments the window is
// empty; with --text it holds one label in the forms' font, which is what any window
// that draws text pays for the system's font configuration and one font. The start-up
// benchmark times the program against both.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>
#include <cstdlib>
#include <cstring>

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
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    auto* label = new QLabel(QStringLiteral("Имя исходного файла:"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    label->setFont(font);
    label->adjustSize();
    window.setCentralWidget(label);
  }
  window.show();
  return application.exec();
}
