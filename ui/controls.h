// The parts a form is made of: labels, single-line edits, push buttons, the bevel line
// and menu items. A form creates them (Form::AddLabel, ...), places them at a fixed
// position and size, and owns them until it goes; the windows keep plain pointers.
//
// Each part is a handle on the backend's own control: its Impl is defined by the window
// backend the build chooses, and only the backend looks inside (Internals).
#pragma once

#include <memory>
#include <string>

namespace ui {

class Edit;

// Anything a form owns.
class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

 protected:
  Component() = default;
};

// A label: plain text at the top left of its box, never a tab stop.
class Label final : public Component {
 public:
  struct Impl;
  explicit Label(std::unique_ptr<Impl> impl);
  ~Label() override;

  void SetText(const std::string& bytes);
  // The edit this label names: screen readers read the label's text as the edit's name.
  void SetFocusControl(Edit* edit);

  Impl& Internals() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// A single-line edit whose text is a byte string of any length. Bytes set into it come
// back out unchanged, even when the backend cannot show them as they are, as long as
// the user has not changed the text since; an edited text comes back in the program's
// encoding of text. Where that encoding is a code page (Windows), an edited text with a
// character the code page lacks raises platform::Error from Text(), never becoming
// another text.
class Edit final : public Component {
 public:
  struct Impl;
  explicit Edit(std::unique_ptr<Impl> impl);
  ~Edit() override;

  void SetText(const std::string& bytes);
  std::string Text() const;

  Impl& Internals() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// A push button; pressing it runs its form's handler.
class Button final : public Component {
 public:
  struct Impl;
  explicit Button(std::unique_ptr<Impl> impl);
  ~Button() override;

  // Presses the button as a click does: its handler runs, and an error it raises shows
  // the error box.
  void Click();

  Impl& Internals() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

enum class BevelStyle { Raised, Lowered };

// A bevel drawn as a box: at one pixel high, a rule along the top edge of the window.
class Bevel final : public Component {
 public:
  struct Impl;
  explicit Bevel(std::unique_ptr<Impl> impl);
  ~Bevel() override;

  Impl& Internals() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// An item of the main menu: a top-level item that opens a menu, a command, or a
// separator.
class MenuItem final : public Component {
 public:
  struct Impl;
  explicit MenuItem(std::unique_ptr<Impl> impl);
  ~MenuItem() override;

  // Chooses the item as the user does: a command's handler runs, and an error it raises
  // shows the error box.
  void Click();

  Impl& Internals() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
