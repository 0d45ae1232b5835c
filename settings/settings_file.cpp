#include "settings/settings_file.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/native_text.h"

namespace settings {
namespace {

// The handle of the settings window's reader (the writer replaces the file whole, and
// the run reads through a handle of its own).
platform::TextFile SetupFile;

// Closes the handle quietly when a failure leaves it open, so the next save or run can
// open the file again.
struct ClosedOnFailure {
  platform::TextFile& file;
  ~ClosedOnFailure() { file.CloseQuietly(); }
};

// A settings line of at most kMostLineBytes, and the break after it.
void NextBoundedLine(platform::TextFile& file, std::string& line) {
  if (!file.TakeLine(line, kMostLineBytes)) {
    line.clear();
    throw platform::InOutError(platform::codes::kInvalidFilename);
  }
  file.SkipToNextLine();
}

// The settings file's name in the start-up folder; without one, the failure of a file
// that is not there.
std::string ExistingSettingsPath(const std::optional<std::string>& startDir) {
  if (!startDir) throw platform::InOutError(platform::codes::kFileNotFound, "setup.ini");
  return SettingsPath(*startDir);
}

}  // namespace

std::string SettingsPath(const std::string& startDir) {
  return startDir + platform::PathDelimiter() + "setup.ini";
}

void WriteSettings(const std::optional<std::string>& startDir, const std::string& templatesName,
                   const std::string& endText) {
  if (!startDir) {
    throw platform::Error(
        "The settings cannot be saved: the program has no name for the folder it was started "
        "in; start it in another folder to keep them");
  }
  std::string bytes = templatesName + "\r\n" + endText;
  platform::FileReplacement file;
  file.Open(SettingsPath(*startDir));
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}

WindowSettings ReadWindowSettings(const std::optional<std::string>& startDir) {
  ClosedOnFailure guard{SetupFile};
  WindowSettings result;
  SetupFile.Bind(ExistingSettingsPath(startDir));
  SetupFile.OpenForRead();
  NextBoundedLine(SetupFile, result.templatesName);
  if (!SetupFile.TakeLine(result.endText, kMostLineBytes)) {
    throw platform::InOutError(platform::codes::kInvalidFilename);
  }
  SetupFile.CloseText();
  return result;
}

void ReadRunSettings(platform::TextFile& settingsFile, const std::optional<std::string>& startDir,
                     std::string& templatesName, std::string& endChar) {
  ClosedOnFailure guard{settingsFile};
  settingsFile.Bind(ExistingSettingsPath(startDir));
  settingsFile.OpenForRead();
  NextBoundedLine(settingsFile, templatesName);
  endChar.assign(1, settingsFile.TakeByte());
  platform::CharacterShape sequence = platform::CharacterOf(static_cast<unsigned char>(endChar[0]));
  for (int k = 1; k < sequence.length; ++k) {
    // TakeByte gives CR at a break and 0x1A at the end, neither of them a continuation.
    unsigned char next = static_cast<unsigned char>(settingsFile.TakeByte());
    unsigned char low = k == 1 ? sequence.secondLow : 0x80;
    unsigned char high = k == 1 ? sequence.secondHigh : 0xBF;
    if (next < low || next > high) {
      endChar.resize(1);
      break;
    }
    endChar += static_cast<char>(next);
  }
  settingsFile.CloseText();
}

}  // namespace settings
