// The name of the temporary file that a settings save writes before it replaces the
// file: beside the target, in the same folder, so that the rename stays on one file
// system, and unguessable, so that nobody can prepare a file or link under it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The target's own name with a dot before it (a hidden file on Linux) and a dot and
// twelve random letters and digits after it, in the target's folder. delimiters: the
// characters that end a folder in a name ("/", or "\\/:" on Windows).
std::string TemporaryName(const std::string& target, std::string_view delimiters);

// Tries before an exclusive create gives up on finding an unused temporary name.
inline constexpr int kTemporaryNameTries = 100;

}  // namespace platform
