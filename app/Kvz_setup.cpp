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
  // Every window carries the program's icon.
  QApplication::setWindowIcon(QIcon(QPixmap(tamblet_xpm)));
  application.SetTitle("Tamblet ");
  application.CreateForm(Form1);
  application.CreateForm(Form2);
  return application.Run();
}
