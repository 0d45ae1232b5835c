// The application object: the title, the program's icon, the forms and the main-window
// rule, the event loop, and the default error handler that shows every error a handler
// raises as the error box.
//
// Errors. A handler that fails raises an error and is abandoned at that point; nothing in
// the forms catches it. Every handler runs through Call, which catches the error and
// hands it to ShowError: a box with the stop icon, the error's text (as
// platform::ErrorBoxText words it) on its first line and, below it, the file the error
// concerns and why (platform::DetailLine, where there is one), the application title as
// its caption and one OK button,
// modal to the whole application; once it is dismissed, the window that was active
// before is active again and the event loop goes on.
//
// Main window. The first form created is the main form; closing it ends the event loop,
// whatever other windows are shown. Other forms are only hidden when closed.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/failure_words.h"
#include "ui/form.h"

namespace ui {

// Who the program is, as its build names it; the application object is handed it. The
// Qt backend tells the window system the program's name, desktop id and version from
// it; the Win32 backend names its window classes after it.
struct ProgramIdentity {
  // The program's file name: its window class, and how it names itself on standard error.
  std::string name;
  // The desktop's id of the program's menu entry and icon.
  std::string appId;
  std::string version;
  // The window system's own texts (a dialog's buttons) in the interface's language: the
  // name of the toolkit's translation to load, where the backend has one.
  std::string translation;
};

class Application {
 public:
  struct Impl;
  // Initialises the window system for the program named by identity (or takes the one
  // that is set up already, as in tests).
  Application(int& argc, char** argv, const ProgramIdentity& identity);
  // Frees the forms, newest first, and clears the pointers CreateForm filled.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application object that exists; there is one at a time.
  static Application& Instance();

  // The title: the caption of every error box.
  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& Title() const { return title_; }

  // The program's icon, by the name of the resource the build put into the program;
  // every window carries it.
  void SetIcon(const std::string& resourceName);

  // Creates a form of class T into reference: builds its controls, makes it the main
  // form if it is the first, runs its FormCreate (an error there shows the error box),
  // and shows it if the form is visible from its creation. The form lives until the
  // application object ends.
  template <class T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    AdoptForm(std::move(form), [&reference] { reference = nullptr; });
  }

  Form* MainForm() const { return mainForm_; }
  // Every form, oldest first.
  std::vector<Form*> Forms() const;

  // Runs the event loop until the main form closes; returns the loop's exit code.
  int Run();
  // Whether Run is running the event loop (and not, say, an error box during start-up).
  bool Running() const { return running_; }

  // Ends the event loop: what closing the main form does.
  void Terminate();

  // Runs handler; an error it raises is shown as the error box, and Call returns.
  template <class Handler>
  void Call(Handler&& handler) noexcept {
    try {
      std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
      ShowError(platform::ErrorBoxText(error), platform::DetailLine(error));
    }
  }

  // The error box showing text as it stands (the period rule already applied) and, on a
  // line below it when it is not empty, detail. The box is as wide as the longer line.
  void ShowError(const std::string& text, const std::string& detail = {}) noexcept;

  // A warning: the error box with the warning icon instead of the stop icon, text as it
  // stands (lines broken at "\n"). For what the user should know of a run that went as
  // asked, not for an error.
  void ShowWarning(const std::string& text) noexcept;

 private:
  // The backend frees its own part; the code the backends share never looks inside it.
  struct ImplDeleter {
    void operator()(Impl* impl) const noexcept;
  };
  using ImplPtr = std::unique_ptr<Impl, ImplDeleter>;

  void AdoptForm(std::unique_ptr<Form> form, std::function<void()> clearReference);

  // The window backend's part of the object, which each backend defines: its own state,
  // made before anything else (it opens the window system) and freed after the forms;
  // and what its windows are told of a form the application has just adopted, before
  // the form's FormCreate runs (main: it is the main form).
  static ImplPtr MakeImpl(int& argc, char** argv, const ProgramIdentity& identity);
  void FormAdopted(Form& form, bool main);

  ImplPtr impl_;
  std::string title_;
  Form* mainForm_ = nullptr;
  bool running_ = false;
  std::vector<std::pair<std::unique_ptr<Form>, std::function<void()>>> forms_;
};

// Shows the wait cursor over every window of the application while it exists.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
