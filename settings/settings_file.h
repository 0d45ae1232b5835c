// The settings file "setup.ini" in the start-up directory: two lines, the templates
// file name (ended by CR LF) and the whole text of the end-character field (no break
// after it). No sections, no keys; nothing after line 2 is read.
//
// The start-up folder is given as the program holds it: nothing when the program has no
// name for the folder it was started in. Then there is no settings file: both readers
// fail as for a missing file, and the writer refuses; nothing is read or written in any
// other folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/text_file.h"

namespace settings {

// StartDir + the path delimiter ("/" on Linux, "\" on Windows) + "setup.ini"; StartDir
// never ends in a delimiter (the root is "").
std::string SettingsPath(const std::string& startDir);

// The longest settings line read: far beyond any file name a file system takes. A longer
// line is refused with code 3 (invalid filename) before the rest of it is read, so that
// a damaged file cannot fill the memory or a field.
inline constexpr std::size_t kMostLineBytes = 64 * 1024;

// The writer: the templates name and CR LF, then the end-character text, written to the
// settings file as one step (platform::FileReplacement): a failed save leaves the old
// file byte for byte as it was, and no file open. Throws platform::InOutError, or
// platform::Error without a start-up folder.
void WriteSettings(const std::optional<std::string>& startDir, const std::string& templatesName,
                   const std::string& endText);

// The window's reader: line 1 whole, and line 2 up to its break or the end of the file;
// either longer than kMostLineBytes is refused with code 3.
struct WindowSettings {
  std::string templatesName;
  std::string endText;
};
WindowSettings ReadWindowSettings(const std::optional<std::string>& startDir);

// The run's reader, through the run's own handle: line 1 as the templates name (refused
// with code 3 when longer than kMostLineBytes), and as the end character the first
// character of line 2: its first byte, with the bytes after it when together they form a
// well-formed character of the system's text (platform::CharacterOf: on Linux a UTF-8
// sequence with no overlong form, surrogate or cut; on Windows every character of the
// ANSI code page is one byte), and the first byte alone otherwise. When line 2 is empty the end
// character is CR (a break follows) or 0x1A (the file ends), which no line can match.
// The handle is closed on every way out.
void ReadRunSettings(platform::TextFile& settingsFile, const std::optional<std::string>& startDir,
                     std::string& templatesName, std::string& endChar);

}  // namespace settings
