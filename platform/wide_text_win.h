// Conversions between byte strings in a code page (the ANSI code page, CP_ACP, of the
// program's names and field texts; UTF-8, CP_UTF8, of its own texts and messages) and
// the UTF-16 of the system's wide-character calls. Windows build only.
//
// Text leaves UTF-16 for the ANSI code page without any best-fit mapping: a character the
// code page lacks is refused, never replaced by a look-alike ("é" by "e", "∕" by the path
// delimiter "/", "＂" by a quote), so that a name always means the file the user gave.
// Where Windows uses UTF-8 for every language, the ANSI code page is 65001 (UTF-8): every
// character then has bytes of its own and only a lone surrogate is refused, and the
// conversion takes the one form the system allows for UTF-8 (no best-fit flag and no
// default character, with which the call fails).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace platform {

// The code page CP_ACP stands for: GetACP().
UINT AnsiCodePage();

// The bytes as UTF-16. Never fails: a byte the code page has no character for becomes
// the character the system gives it.
std::wstring ToWide(UINT codePage, const std::string& bytes);

// The text as bytes of the code page. For CP_UTF8 (the program's own texts) every
// character converts (a lone surrogate becomes U+FFFD). For CP_ACP, or any other code page, a
// character it cannot hold exactly, one that would only come back as another, raises
// platform::Error with the message "'C' in 'TEXT' is not a character of code page N" (C and
// TEXT as UTF-8, N the code page's number: 65001 for a lone surrogate where the ANSI code
// page is UTF-8).
std::string FromWide(UINT codePage, const std::wstring& text);

// The text as bytes of the code page for showing it (a message on a console's file or
// pipe): a character the code page lacks becomes one "?" (an emoji too), never a
// look-alike. Where the system converts nothing (its call fails), the text's ASCII is
// kept and every other character is a "?": a message is never lost for want of its
// conversion.
std::string Displayable(UINT codePage, const std::wstring& text);

// The name the program knows a folder by, from the folder's own name and its short (8.3)
// name (empty, or the same as name, where it has none): the first of the two that the
// code page holds and that is at most 259 characters long, as bytes of the code page.
// Nothing when neither is; whyNot then says what is wrong with the folder's own name and
// that no short name helps (UTF-8).
std::optional<std::string> FolderName(UINT codePage, const std::wstring& name,
                                      const std::wstring& shortName, std::string& whyNot);

}  // namespace platform
