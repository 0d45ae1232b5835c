// The two windows as they were designed, stated here apart from app/ so that the tests
// check the program against the design and not against itself: each window's caption and
// outer bounds, and each control's kind, place and size, text, hint, font and position in
// the tab order. Every backend's suites read this one table.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/kvz.h"
#include "app/setup.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/types.h"

namespace design {

using ui::Bounds;
using ui::Color;
using ui::SystemColor;

enum class Kind { Label, Edit, Button, Bevel };

// A font as the design names it; height in pixels at 96 dpi.
struct Font {
  const char* family;
  int pixels;
  bool bold, italic, underline;
  Color color;
};

// clang-format off
inline constexpr Font kForm1Font = {"MS Sans Serif", 11, false, false, false,
                                    ui::colors::Black};
inline constexpr Font kForm2Font = {"MS Sans Serif", 11, false, false, false,
                                    Color::Of(SystemColor::WindowText)};
// clang-format on

struct Window {
  const char* name;
  const char* caption;
  Bounds outer;  // the frame's top left corner and the outer size
  bool visibleAtStart;
  bool toolWindow;  // every window but the main one
  Color color;
  ui::Form* (*form)();  // the program's window of that name
};

struct Control {
  const char* form;
  const char* name;
  Kind kind;
  Bounds bounds;  // in the window's inside
  const char* text;
  const char* hint;
  Font font;
  int tabOrder;                 // -1: not a tab stop
  ui::Component* (*control)();  // the program's control of that name
};

// A table: one row a line or two, kept as written.
// clang-format off
inline const Window kWindows[] = {
    {"Form1", "Tamblet Ver 2.0 for Windows", {200, 108, 350, 226}, true, false,
     Color::Of(SystemColor::InactiveBorder), []() -> ui::Form* { return Form1; }},
    {"Form2", "Настройка", {200, 213, 340, 146}, false, true,
     Color::Of(SystemColor::ButtonFace), []() -> ui::Form* { return Form2; }},
};

#define DESIGN_CONTROL(form, name) []() -> ui::Component* { return form->name; }

inline const Control kControls[] = {
    {"Form1", "Bevel1", Kind::Bevel, {0, 0, 337, 1}, "", "", kForm1Font, -1,
     DESIGN_CONTROL(Form1, Bevel1)},
    {"Form1", "Label1", Kind::Label, {8, 8, 115, 13}, "Имя исходного файла:", "", kForm1Font, -1,
     DESIGN_CONTROL(Form1, Label1)},
    {"Form1", "Edit1", Kind::Edit, {8, 24, 225, 21}, "",
     "Имя файла, в который нужно вставить возвратные линки и размножить", kForm1Font, 1,
     DESIGN_CONTROL(Form1, Edit1)},
    {"Form1", "Button2", Kind::Button, {248, 24, 75, 25}, "Обзор...", "", kForm1Font, 2,
     DESIGN_CONTROL(Form1, Button2)},
    {"Form1", "Label2", Kind::Label, {8, 56, 75, 13}, "Номер строки:", "", kForm1Font, -1,
     DESIGN_CONTROL(Form1, Label2)},
    {"Form1", "Edit2", Kind::Edit, {8, 72, 73, 21}, "",
     "Номер строки в исходном файле начиная с которой будет произведена вставка", kForm1Font, 3,
     DESIGN_CONTROL(Form1, Edit2)},
    {"Form1", "Label3", Kind::Label, {104, 56, 117, 13}, "Имя выходного файла:", "", kForm1Font, -1,
     DESIGN_CONTROL(Form1, Label3)},
    {"Form1", "Edit3", Kind::Edit, {104, 72, 121, 21}, "",
     "\"Основное\" имя выходного файла (без расширения)", kForm1Font, 4,
     DESIGN_CONTROL(Form1, Edit3)},
    {"Form1", "Button1", Kind::Button, {248, 72, 75, 25}, "Размножить", "", kForm1Font, 0,
     DESIGN_CONTROL(Form1, Button1)},
    {"Form1", "Label5", Kind::Label, {16, 104, 92, 29}, "Rorode   ", "",
     {"Comic Sans MS", 21, true, true, true, ui::colors::Red}, -1,
     DESIGN_CONTROL(Form1, Label5)},
    {"Form1", "Label4", Kind::Label, {8, 128, 146, 45}, "Z U D A!    ", "",
     {"Impact", 37, false, true, false, ui::colors::Blue}, -1,
     DESIGN_CONTROL(Form1, Label4)},
    {"Form1", "Label6", Kind::Label, {208, 104, 65, 23}, "E-Mail:", "",
     {"Times New Roman", 21, false, false, true, ui::colors::Maroon}, -1,
     DESIGN_CONTROL(Form1, Label6)},
    {"Form1", "Label7", Kind::Label, {176, 136, 146, 26}, "rorode@zuda.test", "",
     {"Comic Sans MS", 19, false, false, false, ui::colors::Purple}, -1,
     DESIGN_CONTROL(Form1, Label7)},
    {"Form2", "Label1", Kind::Label, {8, 8, 113, 13}, "Имя файла шаблонов:", "", kForm2Font, -1,
     DESIGN_CONTROL(Form2, Label1)},
    {"Form2", "Edit1", Kind::Edit, {8, 24, 225, 21}, "", "", kForm2Font, 4,
     DESIGN_CONTROL(Form2, Edit1)},
    {"Form2", "Button1", Kind::Button, {248, 24, 75, 25}, "Обзор...", "", kForm2Font, 0,
     DESIGN_CONTROL(Form2, Button1)},
    {"Form2", "Label2", Kind::Label, {8, 64, 94, 13}, "Конечный символ:", "", kForm2Font, -1,
     DESIGN_CONTROL(Form2, Label2)},
    {"Form2", "Edit2", Kind::Edit, {8, 80, 97, 21}, "", "", kForm2Font, 1,
     DESIGN_CONTROL(Form2, Edit2)},
    {"Form2", "Button2", Kind::Button, {128, 80, 75, 25}, "Сохранить", "", kForm2Font, 2,
     DESIGN_CONTROL(Form2, Button2)},
    {"Form2", "Button3", Kind::Button, {232, 80, 75, 25}, "Отмена", "", kForm2Font, 3,
     DESIGN_CONTROL(Form2, Button3)},
};
// clang-format on

#undef DESIGN_CONTROL

// "Form1.Edit1": how a test names a control in its failure messages.
inline std::string NameOf(const Control& control) {
  return std::string(control.form) + "." + control.name;
}

// The tab stops of a window, in the order Tab walks them from the first.
inline std::vector<const Control*> TabOrder(const std::string& form) {
  std::vector<const Control*> stops;
  for (const Control& control : kControls) {
    if (form == control.form && control.tabOrder >= 0) stops.push_back(&control);
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Control* a, const Control* b) { return a->tabOrder < b->tabOrder; });
  return stops;
}

}  // namespace design
