// The controls the forms are made of: labels, single-line edits, push buttons and the
// bevel line, each placed by its form at a fixed position and size.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <string>

namespace platform::ui {

// A single-line edit whose text is a byte string of any length. Bytes set into it come
// back out unchanged, even when they are not valid UTF-8, as long as the user has not
// changed the text since; an edited text comes back as its UTF-8 bytes.
class Edit : public QLineEdit {
  Q_OBJECT

 public:
  explicit Edit(QWidget* parent);

  // Shows bytes (invalid UTF-8 as replacement characters) and keeps them.
  void SetText(const std::string& bytes);

  // The text as bytes: the bytes last set when the shown text is still theirs, else the
  // UTF-8 of the shown text.
  std::string Text() const;

 private:
  std::string bytes_;
  QString shown_;
};

// A label: plain text at the top left of its box, never a tab stop. Text whose first
// glyph reaches left of the pen (the foot of an italic letter) is indented by that much,
// so that no ink is cut off at the box's left edge.
class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent);

  void SetText(const std::string& bytes);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void KeepInkInside();
};

// A push button that is never a default button: Enter in an edit presses nothing.
class Button : public QPushButton {
  Q_OBJECT

 public:
  explicit Button(QWidget* parent);
};

// A bevel drawn as a box: the top and left edges in the light colour and the bottom and
// right ones in the shadow colour for a raised bevel (the other way round for a lowered
// one), the bottom and right edges drawn last. At one pixel high it is a rule along the
// top edge of the window.
class Bevel : public QWidget {
  Q_OBJECT

 public:
  enum class Style { Raised, Lowered };

  Bevel(QWidget* parent, Style style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Style style_;
};

}  // namespace platform::ui
