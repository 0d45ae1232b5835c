// The base of the program's windows. A form places its controls at absolute pixel
// positions and sizes (96 dpi), gives them fonts by family, pixel height, style and
// colour, chains them in the tab order of its design, and binds the handlers by name:
// AddButton(..., "Button1Click") connects the button to the form's invokable method
// Button1Click through Application::Call, so that an error raised there shows the error
// box. A handler name the form does not have stops the program at once (a programming
// error that every start-up shows).
//
// The window: a sizeable window with a close button only, whose outer size and position
// (frame, caption and menu bar included, where the desktop reports the frame) are those
// of the design. Made smaller than its contents it shows scroll bars; no control ever
// moves or stretches. The window has no default or cancel button: Enter and Esc press
// nothing. The main form is an ordinary top-level window, so that the desktop gives it a
// taskbar entry; the other forms are tool windows.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/fonts.h"

class QAction;
class QMenu;
class QScrollArea;

namespace platform::ui {

class OpenDialog;

class Form : public QMainWindow {
  Q_OBJECT

 public:
  // Closes the window: for the main form, ends the program.
  void Close() { close(); }

  // Whether CreateForm shows the window as soon as its FormCreate has returned.
  bool VisibleAtCreation() const { return visibleAtCreation_; }

  // Called by Application::CreateForm, in this order.
  void BecomeMainForm();
  void RunFormCreate();
  void ShowAtCreation();

 protected:
  // name: the form's name ("Form1"); the controls are added by the derived constructor.
  explicit Form(const char* name);

  void SetCaption(const std::string& caption);
  // Outer bounds: the frame's top left corner and the outer size.
  void SetBounds(int left, int top, int width, int height);
  void SetColor(const QColor& color);
  // The form's font, used by every control that is not given a font of its own.
  void SetFont(const FontSpec& font);
  void SetVisibleAtCreation(bool visible) { visibleAtCreation_ = visible; }

  Label* AddLabel(const char* name, QRect bounds, const std::string& text);
  Label* AddLabel(const char* name, QRect bounds, const std::string& text, const FontSpec& font);
  Edit* AddEdit(const char* name, QRect bounds, int tabOrder, const std::string& hint = {});
  Button* AddButton(const char* name, QRect bounds, const std::string& text, int tabOrder,
                    const char* onClick);
  Bevel* AddBevel(const char* name, QRect bounds, Bevel::Style style);
  QMenu* AddMenu(const char* name, const std::string& text);
  QAction* AddMenuItem(QMenu* menu, const char* name, const std::string& text, const char* onClick);
  QAction* AddMenuSeparator(QMenu* menu, const char* name);
  OpenDialog* AddOpenDialog(const char* name);

  // Chains the controls in their tab order and gives the first of them the focus the
  // window has when it is first activated. Call once, after the last control.
  void FinishControls();

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  template <class Control>
  Control* Place(Control* control, const char* name, QRect bounds);
  // Connects a signal of sender to the handler called name, through Application::Call.
  template <class Sender, class Signal>
  void Bind(Sender* sender, Signal signal, const char* name);
  void FitFrame();

  QScrollArea* scrollArea_ = nullptr;
  QWidget* client_ = nullptr;
  QRect bounds_;
  bool visibleAtCreation_ = false;
  bool mainForm_ = false;
  bool frameFitted_ = false;
  std::vector<std::pair<int, QWidget*>> tabOrder_;
};

}  // namespace platform::ui
