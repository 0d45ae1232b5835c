// Module setup: the settings window, Form2 of class TForm2, in which the user names the
// templates file and the end character and saves them to "setup.ini" in StartDir.
//
// The window is created hidden at start-up, after the main window, and fills its edits
// once from the settings file; "&Настройка" in the main window shows it. Its state is the
// text of its two edits: "Сохранить" writes them and hides the window, "Отмена" and the
// close box only hide it, keeping what was typed.
#pragma once

#include "ui/form.h"
#include "ui/open_dialog.h"

class TForm2 : public ui::Form {
 public:
  TForm2();

  ui::Label* Label1;
  ui::Edit* Edit1;
  ui::Button* Button1;
  ui::Label* Label2;
  ui::Edit* Edit2;
  ui::Button* Button2;
  ui::Button* Button3;
  ui::OpenDialog* OpenDialog1;

  // Reads the settings file into the edits: line 1 into Edit1, line 2 into Edit2.
  void FormCreate() override;
  // "Обзор...": chooses the templates file into Edit1.
  void Button1Click();
  // "Сохранить": writes the settings file from Edit1 and Edit2, then hides the window.
  void Button2Click();
  // "Отмена": hides the window.
  void Button3Click();
};

extern TForm2* Form2;
