// Module kvz: the main window, Form1 of class TForm1. It takes the three inputs of a
// replication run (the source file, the line number and the base output name), starts
// the run, chooses the source file, opens the settings window and ends the program.
#pragma once

#include "ui/form.h"
#include "ui/open_dialog.h"

class TForm1 : public ui::Form {
 public:
  TForm1();

  ui::Bevel* Bevel1;
  ui::Label* Label1;
  ui::Edit* Edit1;
  ui::Button* Button2;
  ui::Label* Label2;
  ui::Edit* Edit2;
  ui::Label* Label3;
  ui::Edit* Edit3;
  ui::Button* Button1;
  ui::Label* Label5;
  ui::Label* Label4;
  ui::Label* Label6;
  ui::Label* Label7;
  ui::OpenDialog* OpenDialog1;
  ui::MenuItem* N1;
  ui::MenuItem* N2;
  ui::MenuItem* N3;
  ui::MenuItem* N4;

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
