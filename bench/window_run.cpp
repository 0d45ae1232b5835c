// window_run START_DIR SOURCE LINE BASE: one run from the main window as a user starts
// it, for bench/window_run.sh: the program's two windows made in START_DIR (on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another), the three fields typed,
// "Размножить" pressed. Prints the microseconds from the press until the handler has
// returned, the run over. A run that fails would wait for its box to be dismissed: the
// batch must be one that runs; a run not over in five minutes ends the program with 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/Kvz_setup.h"
#include "app/kvz.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: window_run START_DIR SOURCE LINE BASE\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::filesystem::current_path(argv[1]);
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::minutes(5));
    std::fprintf(stderr, "window_run: the run did not end (a box?)\n");
    std::_Exit(1);
  }).detach();
  int windowArgc = 1;
  ui::Application application(windowArgc, argv, TambletIdentity());
  StartWindows(application);
  Form1->Edit1->SetText(argv[2]);
  Form1->Edit2->SetText(argv[3]);
  Form1->Edit3->SetText(argv[4]);
  const auto pressed = std::chrono::steady_clock::now();
  Form1->Button1->Click();
  const auto returned = std::chrono::steady_clock::now();
  std::printf(
      "%lld\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::microseconds>(returned - pressed).count()));
  return 0;
}
