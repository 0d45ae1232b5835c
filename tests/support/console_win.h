// A console of the test's own, for the cases that read what a program shows on one.
// Windows build only.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// Made in place of the console the test had (if any) while the object lives; the
// standard handles the test had come back when it goes. Wine makes a console only where
// it can show one, on a display: Real says whether there is one.
class OwnConsole {
 public:
  OwnConsole();
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;
  ~OwnConsole();

  bool Real() const { return real_; }
  // The console's screen (CONOUT$), for reading and writing; inheritable, so that a
  // program started with it as its standard handles writes there.
  HANDLE Output() const { return output_; }
  // The console's rows from the top to the cursor's, each without its trailing blanks and
  // ended by "\n" (a line longer than a row goes on in the next).
  std::wstring Text() const;

 private:
  HANDLE standard_[3];
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool real_ = false;
};

// The program the environment variable names, as a Windows name: a Linux path (the
// build's, under Wine) is on Z:.
std::wstring ProgramNamedBy(const char* variable);

}  // namespace testing_support
