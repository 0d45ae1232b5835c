// Whether standard error is a terminal, where tamblet-run shows its progress line; one
// file a platform (terminal_posix.cpp, terminal_win.cpp).
#pragma once

namespace cli {

bool StandardErrorIsTerminal();

}  // namespace cli
