// The open-file dialog as the windows use it: a filter in the notation
// "description|patterns|description|patterns" ("Все файлы(*.*)|*.*"), the selected entry
// (1 for the first), a title and a set of options; Execute shows the dialog, modal to
// the whole application.
//
// The dialog keeps the last confirmed full name: every showing starts with it in the
// name box, in that file's folder (before the first confirmation: an empty name in the
// current directory). One file is chosen, and it need not exist. Patterns match without
// regard to case, several are separated by ";", and "*.*" matches every file, also one
// without an extension. Confirming a file moves the process's current directory to that
// file's folder, so that relative names used afterwards resolve beside it.
#pragma once

#include <memory>
#include <string>

#include "ui/controls.h"

namespace ui {

enum class OpenOption : unsigned {
  HideReadOnly = 1u << 0,  // no read-only check box
  EnableSizing = 1u << 1,  // the dialog can be resized; without it, its size is fixed
};

// A set of OpenOption values.
class OpenOptions {
 public:
  constexpr OpenOptions() = default;
  constexpr OpenOptions(OpenOption option) : bits_(static_cast<unsigned>(option)) {}

  constexpr bool Has(OpenOption option) const {
    return (bits_ & static_cast<unsigned>(option)) != 0;
  }
  friend constexpr OpenOptions operator|(OpenOptions a, OpenOptions b) {
    OpenOptions both;
    both.bits_ = a.bits_ | b.bits_;
    return both;
  }

 private:
  unsigned bits_ = 0;
};

constexpr OpenOptions operator|(OpenOption a, OpenOption b) { return OpenOptions(a) | b; }

class OpenDialog final : public Component {
 public:
  struct Impl;
  OpenDialog();
  ~OpenDialog() override;

  void SetFilter(const std::string& filter) { filter_ = filter; }
  void SetFilterIndex(int index) { filterIndex_ = index; }
  void SetTitle(const std::string& title) { title_ = title; }
  void SetOptions(OpenOptions options) { options_ = options; }

  const std::string& Filter() const { return filter_; }
  int FilterIndex() const { return filterIndex_; }
  const std::string& Title() const { return title_; }
  OpenOptions Options() const { return options_; }

  // The last confirmed full name, as bytes.
  std::string FileName() const;

  // Shows the dialog and waits; true when the user confirmed a name, which is then
  // FileName, false when the user cancelled (nothing changes). A confirmed name that the
  // system's text cannot hold (Windows: a character outside the ANSI code page) raises
  // platform::Error, and nothing changes either.
  bool Execute();

  Impl& Internals() const { return *impl_; }

 private:
  std::string filter_;
  int filterIndex_ = 1;
  std::string title_;
  OpenOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
