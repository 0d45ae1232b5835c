#include "platform/wide_text_win.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/testing.h"

namespace platform {

namespace detail {
TextCalls textCalls = {::GetACP, ::WideCharToMultiByte, ::MultiByteToWideChar};
}  // namespace detail

namespace {

using detail::textCalls;

// The text as UTF-8 with flags (0: a lone surrogate becomes U+FFFD; WC_ERR_INVALID_CHARS:
// it fails the conversion). The system takes no other flags and no default character for
// UTF-8: with them the call fails.
bool Utf8Bytes(const wchar_t* text, int length, DWORD flags, std::string& bytes) {
  int size = textCalls.wideToBytes(CP_UTF8, flags, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  return textCalls.wideToBytes(CP_UTF8, flags, text, length, bytes.data(), size, nullptr,
                               nullptr) == size;
}

// The code page's own number: the ANSI code page's for CP_ACP.
UINT Resolved(UINT codePage) { return codePage == CP_ACP ? textCalls.ansiCodePage() : codePage; }

// The text converted with no best-fit mapping; false when a character of it has no byte
// sequence of its own in the code page. Besides the system's own report (the default
// character used), the bytes must come back as the same text: a code page may map a
// character it lacks in ways the flag does not stop. In UTF-8 (the ANSI code page where
// Windows uses UTF-8 for every language) every character has bytes of its own, and only
// a lone surrogate, which is no character, is refused.
bool ExactBytes(UINT codePage, const wchar_t* text, int length, std::string& bytes) {
  if (Resolved(codePage) == CP_UTF8) return Utf8Bytes(text, length, WC_ERR_INVALID_CHARS, bytes);
  BOOL usedDefault = FALSE;
  int size = textCalls.wideToBytes(codePage, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0,
                                   nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  textCalls.wideToBytes(codePage, WC_NO_BEST_FIT_CHARS, text, length, bytes.data(), size, nullptr,
                        &usedDefault);
  return !usedDefault &&
         ToWide(codePage, bytes) == std::wstring(text, static_cast<std::size_t>(length));
}

std::string Utf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }

// The first character of text (a surrogate pair is one) that the code page cannot hold.
std::wstring FirstRefused(UINT codePage, const std::wstring& text) {
  std::string ignored;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t length =
        IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
    if (!ExactBytes(codePage, text.data() + i, static_cast<int>(length), ignored)) {
      return text.substr(i, length);
    }
    i += length - 1;
  }
  return text;
}

}  // namespace

UINT AnsiCodePage() { return textCalls.ansiCodePage(); }

std::wstring ToWide(UINT codePage, const std::string& bytes) {
  if (bytes.empty()) return {};
  int size =
      textCalls.bytesToWide(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  textCalls.bytesToWide(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        size);
  return wide;
}

std::string FromWide(UINT codePage, const std::wstring& text) {
  if (text.empty()) return {};
  std::string bytes;
  if (codePage == CP_UTF8) {
    Utf8Bytes(text.data(), static_cast<int>(text.size()), 0, bytes);
    return bytes;
  }
  if (ExactBytes(codePage, text.data(), static_cast<int>(text.size()), bytes)) return bytes;
  throw Error("'" + Utf8(FirstRefused(codePage, text)) + "' in '" + Utf8(text) +
              "' is not a character of code page " + std::to_string(Resolved(codePage)));
}

std::string Displayable(UINT codePage, const std::wstring& text) {
  if (codePage == CP_UTF8) return FromWide(CP_UTF8, text);
  // A character past the basic plane (an emoji) is two UTF-16 units, which a code page
  // would show as two "?": it is one character, and one "?".
  std::wstring folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
      folded += L'?';
      ++i;
    } else {
      folded += text[i];
    }
  }
  if (folded.empty()) return {};
  const int length = static_cast<int>(folded.size());
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  const char* unknown = "?";
  int size =
      textCalls.wideToBytes(codePage, flags, folded.data(), length, nullptr, 0, unknown, nullptr);
  if (size <= 0) {
    // Code pages that take neither (GB18030, UTF-7) convert with the system's defaults.
    flags = 0;
    unknown = nullptr;
    size =
        textCalls.wideToBytes(codePage, flags, folded.data(), length, nullptr, 0, unknown, nullptr);
  }
  std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0 && textCalls.wideToBytes(codePage, flags, folded.data(), length, bytes.data(), size,
                                        unknown, nullptr) == size) {
    return bytes;
  }
  // The system converted nothing: the text is not lost for that, its ASCII stands as it is
  // in every code page a console or a file is read in.
  bytes.clear();
  for (const wchar_t c : folded) bytes += c < 0x80 ? static_cast<char>(c) : '?';
  return bytes;
}

std::optional<std::string> FolderName(UINT codePage, const std::wstring& name,
                                      const std::wstring& shortName, std::string& whyNot) {
  const bool hasShortName = !shortName.empty() && shortName != name;
  std::string problem;
  for (const std::wstring* candidate : {&name, &shortName}) {
    if (candidate == &shortName && !hasShortName) break;
    if (candidate->size() > MAX_PATH - 1) {
      if (problem.empty()) problem = "The start-up folder's name is longer than 259 characters";
      continue;
    }
    try {
      return FromWide(codePage, *candidate);
    } catch (const Error& refused) {
      if (problem.empty()) problem = refused.what();
    }
  }
  whyNot = problem + (hasShortName ? ", nor can its short name '" + Utf8(shortName) + "' be used"
                                   : ", and the folder has no short name");
  return std::nullopt;
}

}  // namespace platform
