#include "app/Kvz_setup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "app/kvz.h"
#include "platform/ui/application.h"
#include "settings/setup.h"

namespace {
#include "app/tamblet.xpm"
}  // namespace

int KvzSetup(int& argc, char** argv) {
  platform::ui::Application application(argc, argv);
  StartWindows(application);
  return application.Run();
}

void StartWindows(platform::ui::Application& application) {
  application.SetTitle("Tamblet ");
  // Every window carries the program's icon.
  QApplication::setWindowIcon(QIcon(QPixmap(tamblet_xpm)));
  application.CreateForm(Form1);
  application.CreateForm(Form2);
}
