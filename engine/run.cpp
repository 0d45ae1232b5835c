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
std::int32_t LineNo = 0;
std::int32_t InsertLine = 0;
std::int32_t FileNo = 0;
std::string CurLine;
std::string OutName;
std::string StartDir;
std::string SourceName;
std::string TemplatesName;
std::string BaseName;
std::string EndChar;

namespace {

const std::string kBlockEndLine = "sdfgsdfg+5445";

// Files the run has open when a failure abandons it are closed on the way out, so that
// the next run can open them again.
struct RunFilesClosed {
  ~RunFilesClosed() {
    SourceFile.CloseQuietly();
    TemplatesFile.CloseQuietly();
    SettingsFile.CloseQuietly();
  }
};

// Lines of the source, counted through its own handle. An empty name (a standard stream
// the program does not have) is not counted.
std::int32_t CountSourceLines() {
  SourceFile.OpenForRead();
  std::int32_t lines = 0;
  while (!SourceFile.AtFileEnd()) {
    SourceFile.NextLine(CurLine);
    if (lines < INT32_MAX) ++lines;
  }
  SourceFile.CloseText();
  return lines;
}

}  // namespace

void MakeOutputFile(std::string& name, std::int32_t number, const std::string& base) {
  name = base + std::to_string(number) + ".html";
  TextFile page;
  page.Bind(name);
  page.CreateFresh();
  page.CloseText();
}

void AppendLine(const std::string& text, const std::string& name) {
  TextFile page;
  page.Bind(name);
  page.OpenForAppend();
  page.PutLine(text);
  page.CloseText();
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
    std::int32_t last = std::max<std::int32_t>(CountSourceLines(), 1);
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
