// tamblet-run's output where it goes: whether standard error is a terminal (where the
// progress line is shown), and the program's texts written so that they read right
// there. One file a platform (terminal_posix.cpp, terminal_win.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace cli {

bool StandardErrorIsTerminal();

// Writes text, UTF-8 like every text of the program, to stream (stdout or stderr). On
// Linux the bytes go as they are. On Windows as the platform's console writer writes them
// (platform/console_win.h): a console gets the text as UTF-16, so that it reads right
// whatever the console's code page; a file, a pipe or a device gets it in the console's
// output code page when the program has a console, in the ANSI code page when it has
// none, with lines ended in CR LF. Returns false when the text could not be written; a
// failure on the stream also shows in ferror(stream).
bool Write(std::FILE* stream, const std::string& text);

// Write, to standard output (Out) or standard error (Err), of the text printf makes of
// format and the arguments.
#if defined(__GNUC__)
#define TAMBLET_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#else
#define TAMBLET_PRINTF_LIKE
#endif
TAMBLET_PRINTF_LIKE bool Out(const char* format, ...);
TAMBLET_PRINTF_LIKE bool Err(const char* format, ...);
#undef TAMBLET_PRINTF_LIKE

}  // namespace cli
