// Conversions between byte strings in a code page (the ANSI code page, CP_ACP, of the
// program's names and field texts; UTF-8, CP_UTF8, of its own texts and messages) and
// the UTF-16 of the system's wide-character calls. Windows build only.
//
// Text leaves UTF-16 for the ANSI code page without any best-fit mapping: a character the
// code page lacks is refused, never replaced by a look-alike ("é" by "e", "∕" by the path
// delimiter "/", "＂" by a quote), so that a name always means the file the user gave.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// The bytes as UTF-16. Never fails: a byte the code page has no character for becomes
// the character the system gives it.
std::wstring ToWide(UINT codePage, const std::string& bytes);

// The text as bytes of the code page. For UTF-8 every character converts (a lone
// surrogate becomes U+FFFD). For any other code page a character it cannot hold exactly,
// one that would only come back as another, raises platform::Error with the message
// "'C' in 'TEXT' is not a character of code page N" (C and TEXT as UTF-8).
std::string FromWide(UINT codePage, const std::wstring& text);

}  // namespace platform
