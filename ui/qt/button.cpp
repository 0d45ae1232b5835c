/*
 * Makes push buttons that Enter clicks while they have the focus, and ties each one to its handler
 * and its place in the tab order.
 */
#include <QKeyEvent>

#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace ui {

Button::Button(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Button::~Button() = default;

void Button::Click() { impl_->widget->click(); }

Button* Form::AddBoundButton(const char* name, Bounds bounds, const std::string& text, int tabOrder,
                             Handler onClick) {
  auto* widget = qt::PlaceControl<qt::PushButton>(*impl_, name, bounds);
  widget->setText(qt::ToText(text));
  // Only recorded here; FinishControls later links the recorded controls into the real tab chain.
  impl_->tabOrder.Add(tabOrder, widget);
  qt::Connect(widget, &QPushButton::clicked, impl_->window, std::move(onClick));
  return Keep<Button>(std::make_unique<Button::Impl>(widget));
}

namespace qt {

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && event->modifiers() == Qt::NoModifier) {
    // A held key clicks once; its repeats are still accepted below, so they do not travel on to
    // the parent.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace qt
}  // namespace ui
