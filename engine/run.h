// The replication run: from the source page and the templates file named in the
// settings file, writes BaseName + k + ".html" for k = 1, 2, ...: page k is the source
// page with block k of the templates file inserted before source line InsertLine.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The start-up directory, with no trailing "/" (the root is ""): set by the main
// window's FormCreate, read by the run and by the settings window to find "setup.ini".
// One of the run's values, defined with the others in run.cpp.
extern std::string StartDir;

// The whole run, as the "Размножить" button performs it. sourceName, lineNumberText
// and baseName are the main window's three fields as typed; "setup.ini" is read from
// StartDir. Throws platform::Error (InOutError, ConvertError, or the refusal of
// a line number no pass can reach) and leaves no file open; pages written before a
// failure stay as far as they got.
void Replicate(const std::string& sourceName, const std::string& lineNumberText,
               const std::string& baseName);

// Creates the empty page base + number + ".html" (truncating an old one) and sets name
// to its name.
void MakeOutputFile(std::string& name, std::int64_t number, const std::string& base);

// Appends text and CR LF to the file name, with its own open, write and close.
void AppendLine(const std::string& text, const std::string& name);

// Copies the next block of the templates file into the file name, reading each line into
// line: up to the line that is exactly end (not written), through a "sdfgsdfg+5445" line
// (written), or to the end of the templates file.
void CopyTemplateBlock(std::string& line, const std::string& name, const std::string& end);

}  // namespace engine
