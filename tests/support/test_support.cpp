/*
 * Gives tests a folder of their own and byte-exact ways to fill it and inspect what is left.
 * TempDir and CurrentDir undo their work on destruction; a CurrentDir declared after the TempDir
 * it enters goes first, so the process has left the folder before it is removed. Files are opened
 * in binary mode, which keeps "\r\n" as written on Windows.
 */
#include "tests/support/test_support.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {

// A name nobody else has taken: create_directory reports false for an existing one.
TempDir::TempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "tamblet-test-%08x", static_cast<unsigned>(random()));
    const std::filesystem::path candidate = base / name;
    // A taken name costs one attempt and another number is drawn; other failures throw from here
    // at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

CurrentDir::CurrentDir(const std::string& path) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

CurrentDir::~CurrentDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> BytesIfAny(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An empty file still gives a string, an empty one, so it stays distinct from a missing file.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, not its target, so a dangling symbolic link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::set<std::string> NamesBut(const TempDir& dir, const std::string& kept) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    std::string name = entry.path().filename().string();
    if (name != kept) names.insert(name);
  }
  return names;
}

std::string Visible(const std::string& bytes) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up are not negative and caught by the test below 0x20: 0x1A
  // becomes \x1A, while 0xC3 passes unchanged.
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace testing_support
