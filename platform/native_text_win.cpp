#include "platform/native_text.h"

namespace platform {

char PathDelimiter() { return '\\'; }

// Every character of the ANSI code pages the program runs under (1251, 1252) is one
// byte.
int CharacterLength(unsigned char) { return 1; }

}  // namespace platform
