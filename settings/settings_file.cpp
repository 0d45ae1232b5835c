#include "settings/settings_file.h"

#include "platform/native_text.h"

namespace settings {
namespace {

// The settings window's own handle, used by the writer and the window's reader.
platform::TextFile SetupFile;

// Closes the handle quietly when a failure leaves it open, so the next save or run can
// open the file again.
struct ClosedOnFailure {
  platform::TextFile& file;
  ~ClosedOnFailure() { file.CloseQuietly(); }
};

}  // namespace

std::string SettingsPath(const std::string& startDir) {
  return startDir + platform::PathDelimiter() + "setup.ini";
}

void WriteSettings(const std::string& startDir, const std::string& templatesName,
                   const std::string& endText) {
  ClosedOnFailure guard{SetupFile};
  SetupFile.Bind(SettingsPath(startDir));
  SetupFile.CreateFresh();
  SetupFile.PutLine(templatesName);
  SetupFile.PutText(endText);
  SetupFile.CloseText();
}

WindowSettings ReadWindowSettings(const std::string& startDir) {
  ClosedOnFailure guard{SetupFile};
  WindowSettings result;
  SetupFile.Bind(SettingsPath(startDir));
  SetupFile.OpenForRead();
  SetupFile.NextLine(result.templatesName);
  SetupFile.TakeLine(result.endText);
  SetupFile.CloseText();
  return result;
}

void ReadRunSettings(platform::TextFile& settingsFile, const std::string& startDir,
                     std::string& templatesName, std::string& endChar) {
  ClosedOnFailure guard{settingsFile};
  settingsFile.Bind(SettingsPath(startDir));
  settingsFile.OpenForRead();
  settingsFile.NextLine(templatesName);
  endChar.assign(1, settingsFile.TakeByte());
  int length = platform::CharacterLength(static_cast<unsigned char>(endChar[0]));
  for (int k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(settingsFile.TakeByte());
    if ((next & 0xC0) != 0x80) {
      endChar.resize(1);
      break;
    }
    endChar += static_cast<char>(next);
  }
  settingsFile.CloseText();
}

}  // namespace settings
