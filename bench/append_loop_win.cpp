// append_loop SOURCE TEMPLATES LINE BASE: the least a run's file contract allows on
// Windows, as a yardstick for replicate.exe. Reads the source page and the templates
// file whole, then writes BASE1.html, BASE2.html, ... as the run does (block k of the
// templates file, blocks ended by "#" lines, before source line LINE), with one
// CreateFileW, WriteFile and CloseHandle per output line. Names are ASCII. No checks
// beyond what the loop needs; exits 1 on the first failed call.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* name) {
  std::wstring wide;
  for (const char* p = name; *p != '\0'; ++p) wide += static_cast<wchar_t>(*p);
  return wide;
}

bool ReadWhole(const char* name, std::string& bytes) {
  HANDLE file = ::CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  ::GetFileSizeEx(file, &size);
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  BOOL ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  ::CloseHandle(file);
  return ok && got == bytes.size();
}

// Lines without their CR LF.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool Append(const std::wstring& name, const std::string& line, DWORD disposition) {
  HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (disposition == OPEN_EXISTING) {
    LARGE_INTEGER zero{};
    ::SetFilePointerEx(file, zero, nullptr, FILE_END);
  }
  DWORD put = 0;
  BOOL ok = line.empty() ||
            ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
  ::CloseHandle(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: append_loop SOURCE TEMPLATES LINE BASE\n");
    return 2;
  }
  std::string sourceBytes, templatesBytes;
  if (!ReadWhole(argv[1], sourceBytes) || !ReadWhole(argv[2], templatesBytes)) return 1;
  const std::vector<std::string> source = Lines(sourceBytes);
  const std::vector<std::string> templates = Lines(templatesBytes);
  const std::size_t insert = static_cast<std::size_t>(std::atoi(argv[3])) - 1;
  std::size_t next = 0;
  for (int page = 1; next < templates.size(); ++page) {
    const std::wstring name = Wide(argv[4]) + std::to_wstring(page) + L".html";
    if (!Append(name, "", CREATE_ALWAYS)) return 1;
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (i == insert) {
        for (; next < templates.size() && templates[next] != "#"; ++next) {
          if (!Append(name, templates[next] + "\r\n", OPEN_EXISTING)) return 1;
        }
        ++next;
      }
      if (!Append(name, source[i] + "\r\n", OPEN_EXISTING)) return 1;
    }
  }
  return 0;
}
