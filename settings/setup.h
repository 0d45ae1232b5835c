// Module setup: the settings window, Form2 of class TForm2, in which the user names the
// templates file and the end character and saves them to "setup.ini" in StartDir.
//
// The window is created hidden at start-up, after the main window, and fills its edits
// once from the settings file; "&Настройка" in the main window shows it. Its state is the
// text of its two edits: "Сохранить" writes them and hides the window, "Отмена" and the
// close box only hide it, keeping what was typed.
#pragma once

#include <string>

#include "platform/ui/form.h"

// The start-up directory, where "setup.ini" lies: set by the main window's FormCreate,
// before this window is created (it lives with the main window, module kvz).
extern std::string StartDir;

class TForm2 : public platform::ui::Form {
  Q_OBJECT

 public:
  TForm2();

  platform::ui::Label* Label1;
  platform::ui::Edit* Edit1;
  platform::ui::Button* Button1;
  platform::ui::Label* Label2;
  platform::ui::Edit* Edit2;
  platform::ui::Button* Button2;
  platform::ui::Button* Button3;
  platform::ui::OpenDialog* OpenDialog1;

  // Reads the settings file into the edits: line 1 into Edit1, line 2 into Edit2.
  Q_INVOKABLE void FormCreate();
  // "Обзор...": chooses the templates file into Edit1.
  Q_INVOKABLE void Button1Click();
  // "Сохранить": writes the settings file from Edit1 and Edit2, then hides the window.
  Q_INVOKABLE void Button2Click();
  // "Отмена": hides the window.
  Q_INVOKABLE void Button3Click();
};

extern TForm2* Form2;
