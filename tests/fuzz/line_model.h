// A plain model of the line rules, the settings readers and the integer conversion,
// written over whole byte strings with no buffers, for the fuzzer to check the real
// readers against. It shares no code with them on purpose: a fault copied into both
// would go unseen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model {

// A file read with the line rules: it ends at its first 0x1A byte; a line ends at CR or
// CR LF; a lone LF is an ordinary byte, or, when lfEndsLines, a break of its own.
class LineModel {
 public:
  explicit LineModel(std::string_view fileBytes, bool lfEndsLines = false);

  void Restart() { pos_ = 0; }
  bool AtFileEnd() const { return pos_ == text_.size(); }
  // The line's bytes, consumed up to its break, which is not.
  std::string TakeLine();
  void SkipToNextLine();
  std::string NextLine();
  char TakeByte();
  // The bytes before the first 0x1A hold a LF and no CR.
  bool LfWithoutCr() const;

 private:
  std::size_t LineEnd() const;  // index of the next break, or the end

  std::string text_;  // the bytes before the first 0x1A
  bool lfEndsLines_;
  std::size_t pos_ = 0;
};

// The settings file as the settings window reads it: line 1, and line 2 up to its break.
struct WindowSettings {
  std::string templatesName;
  std::string endText;
};
WindowSettings ReadWindowSettings(std::string_view fileBytes);

// The settings file as the run reads it (with the line rules of lfEndsLines): line 1,
// and the end character: the first byte
// of line 2 (CR when line 2 is empty and a break follows, 0x1A when the file ends), with
// its continuation bytes when they form a well-formed UTF-8 sequence (no overlong form,
// no surrogate, nothing past U+10FFFF); otherwise the first byte alone.
struct RunSettings {
  std::string templatesName;
  std::string endChar;
};
RunSettings ReadRunSettings(std::string_view fileBytes, bool lfEndsLines = false);

// The bytes the settings writer puts in the file.
std::string SettingsFileBytes(std::string_view templatesName, std::string_view endText);

// The value of the line-number field's text, or nothing when it is not a valid integer.
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace model
