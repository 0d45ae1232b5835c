// Small helpers for tests that work on real files: a fresh folder per test, byte-exact
// reading and writing, and the error box's text of an action.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/errors.h"

namespace testing_support {

// What the error box would show for action: runs it and returns the text every front end
// shows for the error it raises (platform::ErrorBoxText), or "" when it raises none.
template <typename Action>
std::string BoxTextOf(Action&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return platform::ErrorBoxText(error);
  }
  return "";
}

// A new empty folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Changes the current directory for the lifetime of the object.
class CurrentDir {
 public:
  explicit CurrentDir(const std::string& path);
  ~CurrentDir();

 private:
  std::filesystem::path previous_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// The file's bytes, or nothing when it does not exist.
std::optional<std::string> BytesIfAny(const std::string& path);
bool Exists(const std::string& path);
// The names in dir but kept: what a save of kept must not leave behind.
std::set<std::string> NamesBut(const TempDir& dir, const std::string& kept);

// Shows control bytes so that a failed comparison says which bytes differ.
std::string Visible(const std::string& bytes);

// For its lifetime, the margin by which the clock must pass a file's change time before
// a whole read keeps its bytes for the next open (platform::SetChangeStampMargin): a
// test whose calls are counted holds it at kNever, so that they do not depend on how
// long ago its files were written, or at the least one, a nanosecond, once its files are
// older (WaitUntilOlder). Nothing on Windows, where no bytes are kept.
class ChangeStampMarginHeld {
 public:
  static constexpr std::int64_t kNever = std::int64_t{1} << 62;
  explicit ChangeStampMarginHeld(std::int64_t nanoseconds);
  ~ChangeStampMarginHeld();
  ChangeStampMarginHeld(const ChangeStampMarginHeld&) = delete;
  ChangeStampMarginHeld& operator=(const ChangeStampMarginHeld&) = delete;

  // Waits until the clock of the rule is past the change time of the file at path (with
  // a generous limit); false when it is not.
  static bool WaitUntilOlder(const std::string& path);

 private:
  std::int64_t replaced_;
};

}  // namespace testing_support
