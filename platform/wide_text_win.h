// Conversions between byte strings in a code page (the ANSI code page, CP_ACP, of the
// program's names and field texts; UTF-8, CP_UTF8, of its own texts) and the UTF-16 of
// the system's wide-character calls. Windows build only.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

std::wstring ToWide(UINT codePage, const std::string& bytes);
std::string FromWide(UINT codePage, const std::wstring& text);

}  // namespace platform
