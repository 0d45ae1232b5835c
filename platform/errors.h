// The errors that stop a user action. Every failure in the program is raised as one of
// these, never returned, and caught at the top of the program that meets it: in the
// windows by the application's default handler (Application::Call), which shows the
// message in the error box; in tamblet-run, replicate and the benchmark by main, which
// prints it. A catch below those either releases what the failed step held and raises
// the error again, or ends one that is not the action's own: the count of pages for the
// progress line leaves its failure for the run to meet, and tamblet-run's check of its
// arguments on Windows prints the refusal. Messages are UTF-8 on every platform: a system
// text quoted in one (a field's text, a name) is converted first
// (platform::SystemTextToUtf8).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Base of every error the program raises on purpose; what() is the message as the
// program words it, before the error box's period rule.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A failed file operation. Code is the system's failure code (2 file not found,
// 3 invalid filename, 32 sharing violation, 103 file not open, ...); the message
// comes from the code through MessageForCode, and is the same whatever file failed.
class InOutError : public Error {
 public:
  explicit InOutError(int code, std::string fileName = {}, int systemError = 0);
  int Code() const noexcept { return code_; }
  // The system's own number for the failed call (errno on POSIX, GetLastError's value on
  // Windows), which its own words for the failure come from (SystemErrorText); 0 where
  // the program itself found the failure (the sharing table, a handle's state). The
  // error box leaves it out; a command-line front end adds its words.
  int SystemError() const noexcept { return systemError_; }
  // The name of the file the operation failed on, as the program passed it to the file
  // layer; empty where the failure concerns no named file (the absent standard stream).
  // The error box leaves it out; a command-line front end puts it before the message.
  const std::string& FileName() const noexcept { return fileName_; }

 private:
  int code_;
  std::string fileName_;
  int systemError_;
};

// A text that is not a valid number.
class ConvertError : public Error {
 public:
  using Error::Error;
};

// The failure codes this program gives names to.
namespace codes {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kReadOnlyFileSystem = 19;
inline constexpr int kSharingViolation = 32;
// Another run holds the lock of a page this run is to write (platform/page_lock.h).
inline constexpr int kLockViolation = 33;
inline constexpr int kDiskFull = 112;
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFullOnWrite = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kNotOpenForInput = 104;
inline constexpr int kNotOpenForOutput = 105;
inline constexpr int kInvalidNumericInput = 106;
}  // namespace codes

// The message for a failure code: "File not found" for 2, ..., "I/O error N" for codes
// without a name of their own.
std::string MessageForCode(int code);

// The text the error box shows for a message: the message with "." appended when it is
// not empty and its last byte sorts after "." ("File not found" -> "File not found.",
// while a message ending in "!" or ")" stays as it is).
std::string BoxText(std::string_view message);

// The error box's text for any error that stops a user action: BoxText of what() for the
// program's own errors and any other, "Out of memory." where an allocation failed. Every
// front end (the windows, the command-line run, the benchmark driver) shows this.
std::string ErrorBoxText(const std::exception& error);

}  // namespace platform
