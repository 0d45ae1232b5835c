#include "app/Kvz_setup.h"

#include "app/kvz.h"
#include "app/setup.h"
#include "identity.h"
#include "ui/application.h"

namespace {

// The application's title, trailing blank included: the program's own fixed text, on
// the taskbar button and every error box's caption. It is not the identity's display
// name, which a release may spell otherwise without the windows changing.
constexpr const char* kTitle = "Tamblet ";

}  // namespace

ui::ProgramIdentity TambletIdentity() {
  return {TAMBLET_PROGRAM, TAMBLET_APP_ID, TAMBLET_VERSION, TAMBLET_QT_TRANSLATION};
}

int KvzSetup(int& argc, char** argv) {
  ui::Application application(argc, argv, TambletIdentity());
  StartWindows(application);
  return application.Run();
}

void ShowStartError(int& argc, char** argv, const std::string& text) {
  ui::Application application(argc, argv, TambletIdentity());
  application.SetTitle(kTitle);
  application.ShowError(platform::BoxText(text));
}

void StartWindows(ui::Application& application) {
  application.SetTitle(kTitle);
  // Every window carries the program's icon.
  application.SetIcon("tamblet");
  application.CreateForm(Form1);
  application.CreateForm(Form2);
}
