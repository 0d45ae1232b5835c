// The entry of the Windows program: the wide-character main of a GUI program (linked
// with -municode). The program takes no arguments.
#include "app/Kvz_setup.h"

int wmain(int, wchar_t**) {
  int argc = 1;
  char name[] = "tamblet";
  char* argv[] = {name, nullptr};
  return KvzSetup(argc, argv);
}
