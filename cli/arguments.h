// The command line's arguments as the program takes them: bytes of the system's text. On
// Windows the C library hands main its arguments in the ANSI code page, best fit, so that
// "café.html" typed under code page 1251 would arrive as "cafe.html", another file's
// name; the program refuses such an argument instead. One file a platform
// (arguments_posix.cpp, arguments_win.cpp).
#pragma once

#include <string>

namespace cli {

// Empty when every argument reached main as the user gave it; otherwise the message for
// the first that did not, worded as the windows word it ("'é' in 'café.html' is not a
// character of code page 1251"). On Linux always empty: arguments are bytes as given.
std::string RefusedArgument();

}  // namespace cli
