// The base of the program's windows. A form places its controls at absolute pixel
// positions and sizes (96 dpi), gives them fonts by family, pixel height, style and
// colour, chains them in the tab order of its design, and binds its handlers at compile
// time: AddButton(..., &TForm1::Button1Click) makes the button call that member function
// of the form, through Application::Call, so that an error raised there shows the error
// box; while a long run goes on (ui/run_aside.h) the handler starts nothing,
// unless it was added with DuringRun::Handled. FormCreate runs once, after the form's
// constructor has added its controls.
//
// The window: a sizeable window with a close button only, whose outer size and position
// (frame, caption and menu bar included, where the desktop reports the frame) are those
// of the design. Made smaller than its contents it shows scroll bars; no control ever
// moves or stretches. The window has no default or cancel button: Enter and Esc in an
// edit press nothing. The main form is an ordinary top-level window, so that the desktop
// gives it a taskbar entry; the other forms are tool windows. Closing the main form ends
// the program; closing another form only hides it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/run_aside.h"
#include "ui/types.h"

namespace ui {

class OpenDialog;

class Form {
 public:
  struct Impl;
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Runs once, when Application::CreateForm has made the form.
  virtual void FormCreate() {}

  void Show();
  void Hide();
  bool Visible() const;
  // Closes the window as its close box does: the main form ends the program, another
  // form is hidden.
  void Close();

  // Whether Application::CreateForm shows the window as soon as its FormCreate returns.
  bool VisibleAtCreation() const { return visibleAtCreation_; }

  Impl& Internals() const { return *impl_; }

  // For a run aside (ui/run_aside.h): with going true, shows the buttons and menu
  // items whose handlers start nothing during a run as disabled and the edits as
  // read-only; with going false, shows them as before and gives the focus back to the
  // control that had it.
  void ShowRunGoingOn(bool going);

 protected:
  // name: the form's name ("Form1"); the controls are added by the derived constructor.
  explicit Form(const char* name);

  void SetCaption(const std::string& caption);
  // Outer bounds: the frame's top left corner and the outer size.
  void SetBounds(Bounds bounds);
  void SetColor(Color color);
  // The form's font, used by every control that is not given a font of its own.
  void SetFont(const FontSpec& font);
  void SetVisibleAtCreation(bool visible) { visibleAtCreation_ = visible; }

  Label* AddLabel(const char* name, Bounds bounds, const std::string& text);
  Label* AddLabel(const char* name, Bounds bounds, const std::string& text, const FontSpec& font);
  Edit* AddEdit(const char* name, Bounds bounds, int tabOrder, const std::string& hint = {});
  template <class F>
  Button* AddButton(const char* name, Bounds bounds, const std::string& text, int tabOrder,
                    void (F::*onClick)(), DuringRun duringRun = DuringRun::Ignored) {
    Button* button = AddBoundButton(name, bounds, text, tabOrder, Bind(onClick, duringRun));
    if (duringRun == DuringRun::Ignored) idleDuringRun_.buttons.push_back(button);
    return button;
  }
  Bevel* AddBevel(const char* name, Bounds bounds, BevelStyle style);
  // A top-level item of the form's main menu, which opens a menu of its own.
  MenuItem* AddMenu(const char* name, const std::string& text);
  template <class F>
  MenuItem* AddMenuItem(MenuItem* menu, const char* name, const std::string& text,
                        void (F::*onClick)(), DuringRun duringRun = DuringRun::Ignored) {
    MenuItem* item = AddBoundMenuItem(menu, name, text, Bind(onClick, duringRun));
    if (duringRun == DuringRun::Ignored) idleDuringRun_.items.push_back(item);
    return item;
  }
  MenuItem* AddMenuSeparator(MenuItem* menu, const char* name);
  OpenDialog* AddOpenDialog(const char* name);

  // Chains the controls in their tab order and gives the first of them the focus the
  // window has when it is first activated. Call once, after the last control.
  void FinishControls();

 private:
  using Handler = std::function<void()>;

  template <class F>
  Handler Bind(void (F::*handler)(), DuringRun duringRun) {
    static_assert(std::is_base_of_v<Form, F>, "a handler is a member function of the form");
    return [this, handler, duringRun] {
      if (duringRun == DuringRun::Ignored && RunGoingOn()) return;
      (static_cast<F*>(this)->*handler)();
    };
  }
  Button* AddBoundButton(const char* name, Bounds bounds, const std::string& text, int tabOrder,
                         Handler onClick);
  MenuItem* AddBoundMenuItem(MenuItem* menu, const char* name, const std::string& text,
                             Handler onClick);

  // Makes a part of the form from args (a handle from the Impl the backend made) and
  // keeps it until the form goes.
  template <class Part, class... Args>
  Part* Keep(Args&&... args) {
    auto part = std::make_unique<Part>(std::forward<Args>(args)...);
    Part* result = part.get();
    components_.push_back(std::move(part));
    return result;
  }
  // The backend's part of AddOpenDialog, which each backend defines: the dialog's name
  // where the backend names what it shows.
  void NameOpenDialog(OpenDialog& dialog, const char* name);

  // The buttons and menu items added with DuringRun::Ignored.
  struct IdleDuringRun {
    std::vector<Button*> buttons;
    std::vector<MenuItem*> items;
  };

  bool visibleAtCreation_ = false;
  IdleDuringRun idleDuringRun_;
  std::unique_ptr<Impl> impl_;
  // Declared after impl_, so that the parts go before the backend's insides do.
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace ui
