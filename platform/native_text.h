// How the system spells names and text, where that differs between platforms: the
// path delimiter a folder and a file name are joined with, the current directory as
// bytes, and how many bytes a character takes in the system's text encoding (UTF-8 on Linux, the
// ANSI code page on Windows: single-byte, or UTF-8 where Windows uses UTF-8 for every
// language).
#pragma once

#include <optional>
#include <string>

namespace platform {

// "/" on Linux, "\" on Windows.
char PathDelimiter();

// The character that starts with the byte lead, as the system's text encoding shapes
// it: how many bytes it takes, and the range its second byte must lie in (every later
// byte is 80..BF). On Linux, and on Windows where the ANSI code page is UTF-8 (65001),
// Utf8CharacterOf; in Windows' single-byte code pages every character is one byte. The
// bytes after lead are the caller's to check.
struct CharacterShape {
  int length;
  unsigned char secondLow;
  unsigned char secondHigh;
};
CharacterShape CharacterOf(unsigned char lead);

// The table of well-formed UTF-8 sequences: a lead byte outside it (00..7F, a lone
// continuation byte 80..BF, C0, C1, F5..FF) stands alone, and the second byte's range
// rules out overlong forms (E0, F0), surrogates (ED) and code points past 10FFFF (F4).
CharacterShape Utf8CharacterOf(unsigned char lead);

inline int CharacterLength(unsigned char lead) { return CharacterOf(lead).length; }

// The process's current directory as the system's bytes, or nothing when the program
// has no name for it; whyNot then says why, in a message's words (UTF-8). On Linux there
// is none when the folder no longer exists (it was removed while the process was in it).
// On Windows the name must be in the ANSI code page and at most 259 characters long;
// where the folder's own name is not, its short (8.3) name is taken, and there is none
// when that is not either (or the folder has no short name).
std::optional<std::string> CurrentDirectory(std::string& whyNot);

// The system's text (a name, a field's text) as UTF-8, the encoding of every message the
// program shows: unchanged on Linux, where the system's text is UTF-8 already; converted
// from the ANSI code page on Windows. A text quoted in a message passes here, so that the
// message is in one encoding.
std::string SystemTextToUtf8(const std::string& text);

// The system's own words, UTF-8 and without a line break, for its error number
// (InOutError::SystemError: strerror's text on Linux, FormatMessage's on Windows); empty
// for 0 or a number the system has no words for.
std::string SystemErrorText(int systemError);

// The same words in the user's language, whatever locale the process runs in: on Linux
// strerror under the locale the environment names (LANG, LC_ALL, LC_MESSAGES), as the
// error box gives them; on Windows SystemErrorText, which speaks the user's interface
// language already. Safe on any thread.
std::string UserSystemErrorText(int systemError);

}  // namespace platform
