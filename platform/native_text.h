// How the system spells names and text, where that differs between platforms: the
// path delimiter a folder and a file name are joined with, the current directory as
// bytes, and how many bytes a character takes in the system's text encoding (UTF-8 on Linux, the
// single-byte ANSI code page on Windows).
#pragma once

#include <string>

namespace platform {

// "/" on Linux, "\" on Windows.
char PathDelimiter();

// The number of bytes of the character that starts with the byte lead: on Linux the
// length of the UTF-8 sequence lead begins (2, 3 or 4), or 1 for any byte that begins
// none; on Windows always 1. The bytes after lead are the caller's to check.
int CharacterLength(unsigned char lead);

// The process's current directory as the system's bytes (on Windows in the ANSI code
// page, and at most 259 characters: a longer one raises platform::Error, since the
// program's names could not hold it).
std::string CurrentDirectory();

}  // namespace platform
