// Makes a shortcut as the installer's Start-menu one is made: make_shortcut LINK TARGET
// FOLDER writes the shortcut file LINK that starts the program TARGET with FOLDER as its
// working folder. Exit status 0 when it is written, 1 otherwise.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 1;
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  bool written = false;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    written = SUCCEEDED(link->SetPath(argv[2])) && SUCCEEDED(link->SetWorkingDirectory(argv[3])) &&
              SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Save(argv[1], TRUE));
    if (file != nullptr) file->Release();
    link->Release();
  }
  ::CoUninitialize();
  return written ? 0 : 1;
}
