// A Windows program's texts on its standard streams, written so that they read right
// where they go: one writer for tamblet-run.exe and for tamblet.exe's --help, --version
// and refusals. Windows build only; windows.h stays out of this header, so that the
// program's entry may include it.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Whether stream writes to a console: a handle that is a character device and has a
// console mode. Any other character device (NUL, where a line would be lost unseen, or a
// serial port, which would get the control characters) is not, nor is a file or a pipe,
// nor a stream with no handle at all (a windowed program's, not redirected).
bool IsConsole(std::FILE* stream);

// Writes text, UTF-8 like every text of the program, to stream (stdout or stderr). A
// console gets it as UTF-16 (WriteConsoleW), so that it reads right whatever the
// console's code page; a file, a pipe or a device gets it in the console's output code
// page, as the system's own tools write, when the program has a console, and in the ANSI
// code page when it has none (a character the code page lacks becomes one "?", an emoji
// too), through the stream, whose text mode ends lines in CR LF. Returns false when the
// text could not be written; a failure on the stream also shows in ferror(stream).
bool WriteText(std::FILE* stream, const std::string& text);

// For a windowed program, which Windows starts without a console: takes the console of
// the program that started it (a command prompt), where there is one, so that a stream
// not redirected writes there and a redirected one in that console's code page. Nothing
// where there is none (started from the desktop, or under Wine from a Unix shell).
void UseParentConsole();

// UTF-16 text of the system's (a command-line argument) as UTF-8; a lone surrogate becomes
// U+FFFD.
std::string Utf8Of(const wchar_t* text);

}  // namespace platform
