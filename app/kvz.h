// Module kvz: the main window, Form1 of class TForm1. It takes the three inputs of a
// replication run (the source file, the line number and the base output name), starts
// the run, chooses the source file, opens the settings window and ends the program.
#pragma once

#include "ui/form.h"
#include "ui/open_dialog.h"

class TForm1 : public platform::ui::Form {
 public:
  TForm1();

  platform::ui::Bevel* Bevel1;
  platform::ui::Label* Label1;
  platform::ui::Edit* Edit1;
  platform::ui::Button* Button2;
  platform::ui::Label* Label2;
  platform::ui::Edit* Edit2;
  platform::ui::Label* Label3;
  platform::ui::Edit* Edit3;
  platform::ui::Button* Button1;
  platform::ui::Label* Label5;
  platform::ui::Label* Label4;
  platform::ui::Label* Label6;
  platform::ui::Label* Label7;
  platform::ui::OpenDialog* OpenDialog1;
  platform::ui::MenuItem* N1;
  platform::ui::MenuItem* N2;
  platform::ui::MenuItem* N3;
  platform::ui::MenuItem* N4;

  // Records StartDir: the current directory, with one trailing path delimiter removed.
  // Where the program has no name for it, StartDir holds nothing (no settings are
  // read or saved) and the error box says so, once.
  void FormCreate() override;
  // "Размножить": the replication run with the three fields and StartDir, on a thread of
  // its own while the windows go on; closing the main window stops it.
  void Button1Click();
  // "Обзор...": chooses the source file into Edit1.
  void Button2Click();
  // "&Настройка": shows the settings window if it is hidden; a shown one stays where it is.
  void N2Click();
  // "&Выход": closes the main window, which ends the program (once a run that goes on has
  // stopped).
  void N4Click();
};

extern TForm1* Form1;
