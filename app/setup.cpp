#include "app/setup.h"

#include "engine/run.h"
#include "settings/settings_file.h"

using ui::Color;
using ui::FontSpec;
using ui::OpenOption;
using ui::SystemColor;

TForm2* Form2 = nullptr;

TForm2::TForm2() : Form("Form2") {
  SetCaption("Настройка");
  SetBounds({200, 213, 340, 146});
  SetColor(Color::Of(SystemColor::ButtonFace));
  SetFont(FontSpec{"MS Sans Serif", -11, false, false, false, Color::Of(SystemColor::WindowText)});

  Label1 = AddLabel("Label1", {8, 8, 113, 13}, "Имя файла шаблонов:");
  Edit1 = AddEdit("Edit1", {8, 24, 225, 21}, 4);
  Button1 = AddButton("Button1", {248, 24, 75, 25}, "Обзор...", 0, &TForm2::Button1Click);
  Label2 = AddLabel("Label2", {8, 64, 94, 13}, "Конечный символ:");
  Edit2 = AddEdit("Edit2", {8, 80, 97, 21}, 1);
  Button2 = AddButton("Button2", {128, 80, 75, 25}, "Сохранить", 2, &TForm2::Button2Click);
  Button3 = AddButton("Button3", {232, 80, 75, 25}, "Отмена", 3, &TForm2::Button3Click,
                      ui::DuringRun::Handled);
  OpenDialog1 = AddOpenDialog("OpenDialog1");
  Label1->SetFocusControl(Edit1);
  Label2->SetFocusControl(Edit2);
  FinishControls();
}

void TForm2::FormCreate() {
  // Without a start-up folder there are no settings to show, and the main window has
  // said why at its creation.
  if (!engine::StartDir) return;
  // Both values are read before either edit changes, so a read that throws leaves both edits
  // untouched.
  const settings::WindowSettings saved = settings::ReadWindowSettings(engine::StartDir);
  Edit1->SetText(saved.templatesName);
  Edit2->SetText(saved.endText);
}

void TForm2::Button1Click() {
  OpenDialog1->SetFilter("Все файлы(*.*)|*.*|Файлы шаблонов (*.kvz)|*.KVZ");
  // Filters count from 1, so 2 preselects the second entry above, *.KVZ.
  OpenDialog1->SetFilterIndex(2);
  OpenDialog1->SetTitle("Выбор файла шаблонов");
  OpenDialog1->SetOptions(OpenOption::HideReadOnly | OpenOption::EnableSizing);
  if (OpenDialog1->Execute()) Edit1->SetText(OpenDialog1->FileName());
}

void TForm2::Button2Click() {
  // The write comes before hiding: if it throws, Hide is not reached and the window stays with the
  // typed text.
  settings::WriteSettings(engine::StartDir, Edit1->Text(), Edit2->Text());
  Hide();
}

void TForm2::Button3Click() { Hide(); }
