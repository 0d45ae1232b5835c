// The run's values: namespace-scope variables of the engine, as the program has them,
// declared here and nowhere else (defined in run_values.cpp). They keep their last
// values between runs; each run sets every one of them again before use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text_file.h"

namespace engine {

extern platform::TextFile SourceFile;     // the source page
extern platform::TextFile TemplatesFile;  // the templates file, read once per run
extern platform::TextFile SettingsFile;   // "setup.ini", while the run reads it
// Counts of lines and pages are 64-bit: a source may have more lines than 32 bits hold.
extern std::int64_t LineNo;      // steps taken so far in the current page
extern std::int64_t InsertLine;  // the step at which the block goes in (1-based)
extern std::int64_t FileNo;      // the number of the current page, from 1
extern std::string CurLine;      // the line read last, from the source or the templates
extern std::string OutName;      // the name of the current page
// The start-up directory, with no trailing delimiter (the root is ""): set by the main
// window's FormCreate, read by the run and by the settings window to find "setup.ini".
// Nothing when the program has no name for the folder it was started in: there are then
// no settings to read, and none can be saved.
extern std::optional<std::string> StartDir;
extern std::string SourceName;     // the source file's name, as typed
extern std::string TemplatesName;  // the templates file's name, from setup.ini
extern std::string BaseName;       // the pages' base name, as typed
// The end character: its bytes (one, or a whole UTF-8 sequence on Linux); a line that is
// exactly these bytes ends a block.
extern std::string EndChar;

}  // namespace engine
