// The open-file dialog as the forms use it: a filter in the notation
// "description|patterns|description|patterns" ("Все файлы(*.*)|*.*"), the selected entry
// (1 for the first), a title and a set of options; Execute shows Qt's own file dialog
// (never a desktop portal), modal to the whole application.
//
// The dialog keeps the last confirmed full name: every showing starts with it in the
// name box, in that file's folder (before the first confirmation: an empty name in the
// current directory). One file is chosen, and it need not exist. Patterns match without
// regard to case, several are separated by ";", and "*.*" matches every file, also one
// without an extension. Confirming a file moves the process's current directory to that
// file's folder, so that relative names used afterwards resolve beside it.
#pragma once

#include <QObject>
#include <QString>
#include <string>

class QWidget;

namespace platform::ui {

enum class OpenOption {
  HideReadOnly = 0x1,  // no read-only check box (Qt's dialog never has one)
  EnableSizing = 0x2,  // the dialog can be resized; without it, its size is fixed
};
Q_DECLARE_FLAGS(OpenOptions, OpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(OpenOptions)

// Whether a file name matches one pattern of a filter ("*.kvz", "*.*", "a?c.txt").
bool MatchesPattern(const QString& pattern, const QString& fileName);

class OpenDialog : public QObject {
  Q_OBJECT

 public:
  explicit OpenDialog(QObject* parent);

  void SetFilter(const std::string& filter) { filter_ = filter; }
  void SetFilterIndex(int index) { filterIndex_ = index; }
  void SetTitle(const std::string& title) { title_ = title; }
  void SetOptions(OpenOptions options) { options_ = options; }

  // The last confirmed full name, as bytes.
  std::string FileName() const;

  // Shows the dialog and waits; true when the user confirmed a name, which is then
  // FileName, false when the user cancelled (nothing changes).
  bool Execute();

 private:
  std::string filter_;
  int filterIndex_ = 1;
  std::string title_;
  OpenOptions options_;
  QString fileName_;
};

}  // namespace platform::ui
