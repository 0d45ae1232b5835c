// What a failure concerns and why, in words for a person: the second line of the error
// box (Russian, the interface's language) and the reason a command-line front end puts in
// brackets after a numbered error (English). Both come from here, so that the windows and
// tamblet-run say the same thing of the same failure: the program's own words for its own
// codes and for those the system has no words for (another run writing the page, a file
// open elsewhere, no standard input, a handle in the wrong state), the system's words for
// the rest.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace platform {

// The name of the settings file in the start-up folder: a missing one is the first start,
// which the box explains.
inline constexpr std::string_view kSettingsFileName = "setup.ini";

// text as a message shows it: each control character (below 20 hex, and 7F) written as
// "\r", "\n", "\t" or "\xHH", every other byte as it is.
std::string Escaped(std::string_view text);

// A name the program passed to the file layer as a message shows it: in UTF-8
// (SystemTextToUtf8) and Escaped.
std::string ShownName(const std::string& name);

// The reason for a failed file operation in English, for the command line: the
// program's words for 33, 32 and 6, else the system's words for its number (which speak
// the process's locale: tamblet-run never sets one, so they are English); empty when
// there are none.
std::string EnglishReason(const InOutError& failure);

// The error box's second line, in Russian: which file and what happened to it, the
// system's words under the user's language where it has them. Empty for an error that
// names no file and has no words of its own (a refused number, a line out of range).
std::string DetailLine(const std::exception& error);

}  // namespace platform
