/*
 * Builds the readable reason for a failed file operation from the error's code, system error
 * number and file name. A table of the program's own words is asked first, and the system's text
 * for the number fills in where the table has none. The English reason is returned bare, while the
 * Russian line adds the file's name and the closing full stop. No state is kept between calls.
 */
#include "platform/failure_words.h"

#include <cstdio>
#include <new>

#include "platform/native_text.h"

namespace platform {
namespace {

// The program's own words for a failure, in Russian and in English; nullptr where the
// system's words are the ones to give.
struct OwnWords {
  const char* russian;
  const char* english;
};

OwnWords OwnWordsFor(const InOutError& failure) {
  // These codes get the program's words even when the system gave an error number, so they are
  // matched before that number is looked at.
  switch (failure.Code()) {
    case codes::kLockViolation:
      return {"Другой запуск программы сейчас пишет эту страницу",
              "another run is writing this page"};
    case codes::kSharingViolation:
      return {
          "Файл открыт другой программой, или это исходный файл либо файл шаблонов "
          "этого же запуска",
          "the file is in use by another program or by this run"};
    case codes::kInvalidHandle:
      return {"Пустое имя означает стандартный ввод, а его у программы нет", "no standard input"};
    case codes::kFileNotOpen:
      return {"Файл не открыт", nullptr};
    case codes::kNotOpenForInput:
      return {"Файл не открыт для чтения", nullptr};
    case codes::kNotOpenForOutput:
      return {"Файл не открыт для записи", nullptr};
    case codes::kInvalidNumericInput:
      return {"В файле нет числа там, где оно ожидалось", nullptr};
    default:
      break;
  }
  // With a number present the system's words win: code 5 with a nonzero number ends here, while
  // code 5 with 0 gets the words about a file that is not a regular one.
  if (failure.SystemError() != 0) return {nullptr, nullptr};
  // Failures the program found itself, with no call of the system's behind them.
  switch (failure.Code()) {
    case codes::kAccessDenied:
      return {"Это не обычный файл: папка, устройство или канал", nullptr};
    case codes::kDiskFull:
    case codes::kDiskFullOnWrite:
      return {"На диске нет места", nullptr};
    case codes::kReadBeyondEnd:
      return {"Чтение за концом файла", nullptr};
    default:
      return {nullptr, nullptr};
  }
}

// The system's words with the full stop some of them end in taken off, so that the line
// ends in one.
std::string WithoutFullStop(std::string words) {
  while (!words.empty() && (words.back() == '.' || words.back() == ' ')) words.pop_back();
  return words;
}

bool IsSettingsFile(const std::string& name) {
  if (name.size() < kSettingsFileName.size()) return false;
  // Where the suffix would start. The name must begin there or have a delimiter just before it:
  // "mysetup.ini" gives 2, and the "y" at index 1 rules it out.
  const std::size_t at = name.size() - kSettingsFileName.size();
  if (name.compare(at, std::string::npos, kSettingsFileName) != 0) return false;
  return at == 0 || name[at - 1] == '/' || name[at - 1] == PathDelimiter();
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Bytes of a UTF-8 sequence are negative where char is signed; unconverted, they would compare
    // below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      // Room for a backslash, "x", two digits and the closing zero: byte 0x1B becomes "\x1B".
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    }
  }
  return shown;
}

std::string ShownName(const std::string& name) { return Escaped(SystemTextToUtf8(name)); }

std::string EnglishReason(const InOutError& failure) {
  const OwnWords own = OwnWordsFor(failure);
  if (own.english != nullptr) return own.english;
  return SystemErrorText(failure.SystemError());
}

std::string DetailLine(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return {};
  const auto* failure = dynamic_cast<const InOutError*>(&error);
  if (failure == nullptr) return {};
  const std::string& name = failure->FileName();
  // Comes before the general reason, so that a missing settings file gets the hint on creating it;
  // any other failure on that file goes on below.
  if (failure->Code() == codes::kFileNotFound && IsSettingsFile(name)) {
    return "Файл настроек «" + ShownName(name) +
           "» не найден; его создаёт «&Опции» → «&Настройка» → «Сохранить».";
  }
  const OwnWords own = OwnWordsFor(*failure);
  std::string reason = own.russian != nullptr
                           ? own.russian
                           : WithoutFullStop(UserSystemErrorText(failure->SystemError()));
  // Without a name the reason stands alone, and with neither there is no second line; a named file
  // always gets one, through the general words below.
  if (name.empty()) return reason.empty() ? std::string() : reason + ".";
  if (reason.empty()) reason = "Сбой ввода-вывода";
  return "Файл «" + ShownName(name) + "»: " + reason + ".";
}

}  // namespace platform
