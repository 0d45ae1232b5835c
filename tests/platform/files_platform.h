// What the file layer's tests share with the part of them each platform has of its own
// (files_linux_test.cpp, files_win_test.cpp): the helper that opens a name, and the rows
// of the shared tables that only one platform has.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/test_support.h"

namespace files_test {

// Opens name with access through a text file and closes it again; returns the failure
// code, 0 for none.
int OpenCode(const std::string& name, platform::Access access);

// The system's own handle of the existing file name, opened for reading straight from the
// system, past the file layer.
platform::PlatformFile OpenForReading(const std::string& name);

// One open that must fail with code (0: must succeed).
struct OpenCase {
  std::string name;
  std::string path;
  platform::Access access;
  int code;
};
// Names this platform refuses in its own way, in dir.
std::vector<OpenCase> PlatformOpenCases(const testing_support::TempDir& dir);

// A second open of a file held open with first.
struct SharingCase {
  std::string name;
  platform::Access first;
  std::string second;
  platform::Access then;
  int code;
};
// Other names this platform has for file in dir (links, another letter case, ...), made
// here, each tried while the file is held open.
std::vector<SharingCase> PlatformSharingCases(const testing_support::TempDir& dir,
                                              const std::string& file);

}  // namespace files_test
