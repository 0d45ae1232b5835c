// What the tests of the file layer and of the text conversions reach beyond what the
// program uses: the count of open files, and the choices and calls they put in the
// system's place. Only tests include this header, and the files that implement it
// (the layer check holds the rest of the program to that).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include "platform/wide_text_win.h"
#endif

namespace platform {

// Number of files in the sharing table: the files this process has open through the
// layer. Tests use it to check that a failure left nothing open.
std::size_t OpenFileCount();

#if !defined(_WIN32)
namespace sys {
// True once Fstat (platform/syscalls_linux.h) has turned to fstat; the reset makes it try
// statx again.
bool FstatFallback();
void ResetFstatFallback();
}  // namespace sys

// How far the coarse clock must be past a file's change time of changed nanoseconds since
// 1970 for OsFile::ChangesWillShow: ten times the largest power of ten of nanoseconds that
// divides it, or 2 seconds for whole seconds (see files_linux.cpp).
std::int64_t ChangeStampMargin(std::int64_t changed);
// Puts a margin of the given nanoseconds in ChangeStampMargin's place for every file; -1
// gives its place back. Returns the margin it replaces (-1 for none).
std::int64_t SetChangeStampMargin(std::int64_t nanoseconds);
// The coarse clock OsFile::ChangesWillShow reads, in nanoseconds since 1970.
std::int64_t CoarseClockNow();
#else
namespace detail {
// The system's calls the conversions of platform/wide_text_win.h make: GetACP,
// WideCharToMultiByte and MultiByteToWideChar unless a test puts its own in their place,
// to convert as Windows does with an ANSI code page the machine running the tests does
// not have.
struct TextCalls {
  UINT(WINAPI* ansiCodePage)();
  int(WINAPI* wideToBytes)(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL);
  int(WINAPI* bytesToWide)(UINT, DWORD, LPCCH, int, LPWSTR, int);
};
extern TextCalls textCalls;
}  // namespace detail
#endif

}  // namespace platform
