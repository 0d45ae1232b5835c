// windows.h first: the common-control headers build on it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <string>
#include <vector>

#include "ui/win32/win32.h"

namespace ui {

OpenDialog::OpenDialog() : impl_(std::make_unique<Impl>()) {}
OpenDialog::~OpenDialog() = default;

std::string OpenDialog::FileName() const { return impl_->fileName; }

bool OpenDialog::Execute() {
  // "description|patterns|..." becomes the system's list of NUL-ended strings, ended
  // by one more NUL.
  std::wstring filter = win32::FromUtf8(filter_);
  for (wchar_t& c : filter) {
    if (c == L'|') c = L'\0';
  }
  filter += L'\0';
  filter += L'\0';
  std::wstring title = win32::FromUtf8(title_);
  // Starts with the last confirmed name, in that file's folder.
  std::wstring last = win32::FromAnsi(impl_->fileName);
  std::wstring folder;
  std::wstring::size_type slash = last.find_last_of(L"\\/");
  if (slash != std::wstring::npos) folder = last.substr(0, slash);
  std::vector<wchar_t> name(32768, L'\0');
  last.copy(name.data(), name.size() - 1);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ::GetActiveWindow();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(filterIndex_);
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  // Not OFN_NOCHANGEDIR: confirming moves the current directory (below).
  dialog.Flags = OFN_EXPLORER;
  if (options_.Has(OpenOption::HideReadOnly)) dialog.Flags |= OFN_HIDEREADONLY;
  if (options_.Has(OpenOption::EnableSizing)) dialog.Flags |= OFN_ENABLESIZING;

  std::vector<wchar_t> before(32768, L'\0');
  ::GetCurrentDirectoryW(static_cast<DWORD>(before.size()), before.data());
  BOOL confirmed = FALSE;
  {
    // Modal to the whole application: every form is disabled while it is shown.
    const win32::OtherFormsDisabled others(dialog.hwndOwner);
    confirmed = ::GetOpenFileNameW(&dialog);
  }
  if (!confirmed) {
    // Wine's dialog moves the current directory to the folder it shows, even when it
    // is cancelled: a cancelled dialog changes nothing.
    ::SetCurrentDirectoryW(before.data());
    return false;
  }
  // A name the ANSI code page cannot hold is refused (ToAnsi raises the error), and a
  // refused name changes nothing, the current directory included.
  std::string picked;
  try {
    picked = win32::ToAnsi(name.data());
  } catch (...) {
    ::SetCurrentDirectoryW(before.data());
    throw;
  }
  // The current directory moves to the confirmed file's folder, as the system's dialog
  // moves it on Windows; Wine's leaves it in the folder the dialog showed, which for a
  // typed "folder\name" is not the file's.
  ::SetCurrentDirectoryW(std::wstring(name.data(), dialog.nFileOffset).c_str());
  impl_->fileName = std::move(picked);
  return true;
}

// The system's dialog has no name of its own.
void Form::NameOpenDialog(OpenDialog&, const char*) {}

}  // namespace ui
