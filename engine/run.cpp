#include "engine/run.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/str_to_int.h"
#include "platform/text_file.h"
#include "settings/settings_file.h"

namespace engine {

using platform::StrToInt;
using platform::TextFile;

// The run's values. They keep their last values between runs; each run sets every one
// of them again before use.
TextFile SourceFile;
TextFile TemplatesFile;
TextFile SettingsFile;
// Counts of lines and pages are 64-bit: a source may have more lines than 32 bits hold.
std::int64_t LineNo = 0;
std::int64_t InsertLine = 0;
std::int64_t FileNo = 0;
std::string CurLine;
std::string OutName;
std::string StartDir;
std::string SourceName;
std::string TemplatesName;
std::string BaseName;
std::string EndChar;

namespace {

// The page being written, reused for every line so that appending a line allocates
// nothing.
TextFile PageFile;

const std::string kBlockEndLine = "sdfgsdfg+5445";

// Files the run has open when a failure abandons it are closed on the way out, so that
// the next run can open them again.
struct RunFilesClosed {
  ~RunFilesClosed() {
    SourceFile.CloseQuietly();
    TemplatesFile.CloseQuietly();
    SettingsFile.CloseQuietly();
    PageFile.CloseQuietly();
  }
};

// Lines of the source, counted through its own handle. An empty name (a standard stream
// the program does not have) is not counted.
std::int64_t CountSourceLines() {
  SourceFile.OpenForRead();
  std::int64_t lines = 0;
  while (!SourceFile.AtFileEnd()) {
    SourceFile.NextLine(CurLine);
    ++lines;
  }
  SourceFile.CloseText();
  return lines;
}

}  // namespace

void MakeOutputFile(std::string& name, std::int64_t number, const std::string& base) {
  name = base + std::to_string(number) + ".html";
  PageFile.Bind(name);
  try {
    PageFile.CreateFresh();
    PageFile.CloseText();
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

void AppendLine(const std::string& text, const std::string& name) {
  if (PageFile.Name() != name) PageFile.Bind(name);
  try {
    PageFile.OpenForAppend();
    PageFile.PutLine(text);
    PageFile.CloseText();
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

void CopyTemplateBlock(std::string& line, const std::string& name, const std::string& end) {
  // At the end of the templates file a block that has no end line stops.
  while (!TemplatesFile.AtFileEnd()) {
    TemplatesFile.NextLine(line);
    if (line == end) return;
    AppendLine(line, name);
    if (line == kBlockEndLine) return;
  }
}

void Replicate(const std::string& sourceName, const std::string& lineNumberText,
               const std::string& baseName) {
  RunFilesClosed closedOnTheWayOut;
  settings::ReadRunSettings(SettingsFile, StartDir, TemplatesName, EndChar);

  SourceName = sourceName;
  BaseName = baseName;
  InsertLine = StrToInt(lineNumberText);

  SourceFile.Bind(SourceName);
  TemplatesFile.Bind(TemplatesName);
  TemplatesFile.OpenForRead();

  // A line number that no pass reaches would never consume a block: refuse it before
  // any page is created.
  if (!SourceName.empty()) {
    std::int64_t last = std::max<std::int64_t>(CountSourceLines(), 1);
    if (InsertLine < 1 || InsertLine > last) {
      throw platform::Error("Line number " + std::to_string(InsertLine) +
                            " is out of range (1 to " + std::to_string(last) + ")");
    }
  }

  FileNo = 0;
  for (;;) {
    LineNo = 0;
    SourceFile.OpenForRead();
    ++FileNo;
    MakeOutputFile(OutName, FileNo, BaseName);
    bool inserted = false;
    do {
      ++LineNo;
      if (LineNo == InsertLine) {
        CopyTemplateBlock(CurLine, OutName, EndChar);
        inserted = true;
      } else {
        SourceFile.NextLine(CurLine);
        AppendLine(CurLine, OutName);
      }
    } while (!SourceFile.AtFileEnd());
    // A pass that inserted nothing (the source shrank since it was counted) would repeat
    // for ever: the run ends after it.
    if (TemplatesFile.AtFileEnd() || !inserted) break;
  }

  SourceFile.CloseText();
  TemplatesFile.CloseText();
}

}  // namespace engine
