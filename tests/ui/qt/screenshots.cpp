// Makes the README's pictures from the real windows: the error box shown at start-up
// without a settings file, the main window with its fields filled, and the settings
// window. Usage: tamblet_screenshots OUTPUT_FOLDER (under the offscreen platform).

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "app/Kvz_setup.h"
#include "app/kvz.h"
#include "app/setup.h"
#include "gui_support.h"
#include "ui/application.h"

using gui_test::Widget;

namespace {

bool Save(QWidget* window, const QString& folder, const char* name) {
  const QString file = folder + QLatin1Char('/') + QLatin1String(name);
  if (!window->grab().save(file)) {
    std::fprintf(stderr, "tamblet_screenshots: cannot write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tamblet_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  QApplication qtApplication(argc, argv);
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QTemporaryDir startDir;
  QDir::setCurrent(startDir.path());

  bool saved = true;
  ui::Application application(argc, argv, TambletIdentity());
  gui_test::Later([&] {
    QWidget* box = gui_test::WaitForModal<QMessageBox>();
    if (box == nullptr) {
      saved = false;
      return;
    }
    saved = Save(box, folder, "error-box.png") && saved;
    static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
  });
  StartWindows(application);

  Form1->Edit1->SetText("/home/user/site/index.html");
  Form1->Edit2->SetText("12");
  Form1->Edit3->SetText("page");
  saved = Save(Widget(Form1), folder, "main-window.png") && saved;
  Form2->Edit1->SetText("/home/user/site/links.kvz");
  Form2->Edit2->SetText("#");
  Form1->N2->Click();
  saved = Save(Widget(Form2), folder, "settings-window.png") && saved;
  return saved ? 0 : 1;
}
