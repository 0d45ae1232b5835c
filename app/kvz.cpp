#include "app/kvz.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/setup.h"
#include "engine/run.h"
#include "identity.h"
#include "platform/errors.h"
#include "platform/failure_words.h"
#include "platform/native_text.h"
#include "ui/application.h"
#include "ui/run_aside.h"

using ui::BevelStyle;
using ui::Charset;
using ui::Color;
using ui::DuringRun;
using ui::FontSpec;
using ui::OpenOption;
using ui::SystemColor;
namespace colors = ui::colors;

TForm1* Form1 = nullptr;

namespace {

// The warning for files a run read as one line each for want of a CR (the engine's
// RunOptions::lfWithoutCr): which files, why, and what to do.
std::string LfLinesWarning(const std::vector<std::string>& names) {
  std::string text =
      "В этих файлах строки кончаются одним LF, без CR, и каждый прочитан как одна строка:\n";
  for (const std::string& name : names) text += "«" + platform::ShownName(name) + "»\n";
  text +=
      "Программа кончает строку только на CR или CR LF. Переведите файлы в концы строк "
      "CR LF (например, unix2dos ИМЯ_ФАЙЛА) или размножьте их командой tamblet-run "
      "--lf-lines.";
  return text;
}

}  // namespace

TForm1::TForm1() : Form("Form1") {
  SetCaption("Tamblet Ver 2.0 for Windows");
  SetBounds({200, 108, 350, 226});
  SetColor(Color::Of(SystemColor::InactiveBorder));
  SetFont(FontSpec{"MS Sans Serif", -11, false, false, false, colors::Black});
  SetVisibleAtCreation(true);

  Bevel1 = AddBevel("Bevel1", {0, 0, 337, 1}, BevelStyle::Raised);
  Label1 = AddLabel("Label1", {8, 8, 115, 13}, "Имя исходного файла:");
  Edit1 = AddEdit("Edit1", {8, 24, 225, 21}, 1,
                  "Имя файла, в который нужно вставить возвратные линки и размножить");
  Button2 = AddButton("Button2", {248, 24, 75, 25}, "Обзор...", 2, &TForm1::Button2Click);
  Label2 = AddLabel("Label2", {8, 56, 75, 13}, "Номер строки:");
  Edit2 = AddEdit("Edit2", {8, 72, 73, 21}, 3,
                  "Номер строки в исходном файле начиная с которой будет произведена вставка");
  Label3 = AddLabel("Label3", {104, 56, 117, 13}, "Имя выходного файла:");
  Edit3 =
      AddEdit("Edit3", {104, 72, 121, 21}, 4, "\"Основное\" имя выходного файла (без расширения)");
  Button1 = AddButton("Button1", {248, 72, 75, 25}, "Размножить", 0, &TForm1::Button1Click);
  Label5 =
      AddLabel("Label5", {16, 104, 92, 29}, "Rorode   ",
               FontSpec{"Comic Sans MS", -21, true, true, true, colors::Red, Charset::Cyrillic});
  Label4 = AddLabel("Label4", {8, 128, 146, 45}, "Z U D A!    ",
                    FontSpec{"Impact", -37, false, true, false, colors::Blue, Charset::Ansi});
  Label6 =
      AddLabel("Label6", {208, 104, 65, 23}, "E-Mail:",
               FontSpec{"Times New Roman", -21, false, false, true, colors::Maroon, Charset::Ansi});
  // The banner's address is the maker's, from the identity.
  Label7 = AddLabel(
      "Label7", {176, 136, 146, 26}, TAMBLET_MAIL,
      FontSpec{"Comic Sans MS", -19, false, false, false, colors::Purple, Charset::Cyrillic});
  OpenDialog1 = AddOpenDialog("OpenDialog1");

  Label1->SetFocusControl(Edit1);
  Label2->SetFocusControl(Edit2);
  Label3->SetFocusControl(Edit3);

  N1 = AddMenu("N1", "&Опции");
  N2 = AddMenuItem(N1, "N2", "&Настройка", &TForm1::N2Click);
  N3 = AddMenuSeparator(N1, "N3");
  N4 = AddMenuItem(N1, "N4", "&Выход", &TForm1::N4Click, DuringRun::Handled);
  FinishControls();
}

void TForm1::FormCreate() {
  std::string whyNot;
  engine::StartDir = platform::CurrentDirectory(whyNot);
  // StartDir already holds no value when this throws, and Form2's FormCreate tests for that.
  if (!engine::StartDir) throw platform::Error(whyNot + ", so the settings cannot be kept");
  // With '/' as the delimiter, "/home/u/" is kept as "/home/u". A bare "/" becomes an empty text,
  // which still counts as a known folder, unlike a StartDir with no value.
  if (!engine::StartDir->empty() && engine::StartDir->back() == platform::PathDelimiter()) {
    engine::StartDir->pop_back();
  }
}

void TForm1::Button1Click() {
  const std::string sourceName = Edit1->Text();
  const std::string lineNumberText = Edit2->Text();
  const std::string baseName = Edit3->Text();
  // On a thread of its own, so that the windows live through a long run; it stops at the
  // next line when the main window is closed.
  // Written by the run's thread, read once it has ended.
  std::vector<std::string> lfFiles;
  bool ending = false;
  ui::RunAside([&](ui::RunControl& run) {
    engine::RunOptions options;
    options.stop = &run.Stop();
    options.progress = [&run](std::int64_t page, std::int64_t pages) {
      run.Progress(page - 1, pages);
    };
    options.lfWithoutCr = [&lfFiles](const std::string& name) { lfFiles.push_back(name); };
    try {
      engine::Replicate(sourceName, lineNumberText, baseName, options);
    } catch (const engine::RunStopped&) {
      // Stopped as the user asked: the program ends, with no box.
      ending = true;
    } catch (...) {
      ending = run.Stop().load(std::memory_order_relaxed);
      throw;
    }
  });
  // After the run's end or its error box, once.
  if (!ending && !lfFiles.empty()) {
    ui::Application::Instance().ShowWarning(LfLinesWarning(lfFiles));
  }
}

void TForm1::Button2Click() {
  OpenDialog1->SetFilter("Все файлы(*.*)|*.*");
  OpenDialog1->SetFilterIndex(1);
  OpenDialog1->SetTitle("Выбор исходного файла");
  OpenDialog1->SetOptions(OpenOption::HideReadOnly | OpenOption::EnableSizing);
  // A cancelled dialog leaves the typed name as it was.
  if (OpenDialog1->Execute()) Edit1->SetText(OpenDialog1->FileName());
}

void TForm1::N2Click() {
  if (!Form2->Visible()) Form2->Show();
}

void TForm1::N4Click() { Close(); }
