// replicate START_DIR SOURCE LINE BASE: one replication run, exactly as the main
// window's "Размножить" button performs it, for benchmarks and end-to-end checks.
// START_DIR plays the start-up directory; the other three are the main window's fields
// as typed. Prints nothing and exits 0 on success; on failure prints the error box's
// text on standard error and exits 1.
#include <cstdio>
#include <exception>

#include "engine/run.h"
#include "platform/errors.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: replicate START_DIR SOURCE LINE BASE\n");
    return 2;
  }
  try {
    engine::StartDir = argv[1];
    engine::Replicate(argv[2], argv[3], argv[4]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", platform::ErrorBoxText(error).c_str());
    return 1;
  }
  return 0;
}
