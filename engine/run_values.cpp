/*
 * Holds the single definition of the state Replicate and its helpers share, so two runs in one
 * process must not overlap.
 */
#include "engine/run_values.h"

namespace engine {

platform::TextFile SourceFile;
platform::TextFile TemplatesFile;
platform::TextFile SettingsFile;
std::int64_t LineNo = 0;
std::int64_t InsertLine = 0;
std::int64_t FileNo = 0;
std::string CurLine;
std::string OutName;
std::optional<std::string> StartDir;
std::string SourceName;
std::string TemplatesName;
std::string BaseName;
std::string EndChar;

}  // namespace engine
