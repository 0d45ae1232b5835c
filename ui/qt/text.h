// Texts of the windows and the byte strings of the program. Field texts become bytes as
// UTF-8, and bytes become field texts the same way; bytes that are not valid UTF-8 are
// shown with replacement characters (an edit still gives them back unchanged).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ui::qt {

// The text that shows bytes: UTF-8 decoded, invalid sequences as U+FFFD, zero bytes kept.
QString ToText(std::string_view bytes);

// The bytes of a text: its UTF-8 encoding.
std::string ToBytes(const QString& text);

}  // namespace ui::qt
