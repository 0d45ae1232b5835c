// The settings file "setup.ini" in the start-up directory: two lines, the templates
// file name (ended by CR LF) and the whole text of the end-character field (no break
// after it). No sections, no keys; nothing after line 2 is read.
#pragma once

#include <string>

#include "platform/text_file.h"

namespace settings {

// StartDir + the path delimiter ("/" on Linux, "\" on Windows) + "setup.ini"; StartDir
// never ends in a delimiter (the root is "").
std::string SettingsPath(const std::string& startDir);

// The writer: CreateFresh (truncating an old file), PutLine of the templates name,
// PutText of the end-character text, CloseText. Throws platform::InOutError; a failed
// save leaves no file open, and what was written so far stays.
void WriteSettings(const std::string& startDir, const std::string& templatesName,
                   const std::string& endText);

// The window's reader: line 1 whole, and line 2 up to its break or the end of the file.
struct WindowSettings {
  std::string templatesName;
  std::string endText;
};
WindowSettings ReadWindowSettings(const std::string& startDir);

// The run's reader, through the run's own handle: line 1 as the templates name, and as
// the end character the first character of line 2: its first byte, with the continuation
// bytes when that byte starts a complete UTF-8 sequence (on Linux; on Windows every
// character of the ANSI code page is one byte). When line 2 is empty the end
// character is CR (a break follows) or 0x1A (the file ends), which no line can match.
// The handle is closed on every way out.
void ReadRunSettings(platform::TextFile& settingsFile, const std::string& startDir,
                     std::string& templatesName, std::string& endChar);

}  // namespace settings
