/*
 * Builds a Qt window from controls at fixed positions and ties its buttons and menu items to
 * handlers looked up by name. Controls are placed on client_, the widget inside the scroll area,
 * and edits and buttons are also noted in tabOrder_, which FinishControls turns into the keyboard
 * chain after the last one is added. A press travels from the Qt signal through Application::Call
 * to the handler. SetBounds stores the outer size of the design, and FitFrame later takes the
 * desktop's frame off it.
 */
#include "platform/ui/form.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QScrollArea>
#include <QWindow>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/open_dialog.h"
#include "platform/ui/text.h"

namespace platform::ui {

namespace {

// CustomizeWindowHint switches off the default title bar buttons, so the hints named here are the
// ones asked for; without it minimize and maximize could come back.
const Qt::WindowFlags kCloseButtonOnly =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace

Form::Form(const char* name) : QMainWindow(nullptr) {
  setObjectName(QString::fromLatin1(name));
  setWindowFlags(Qt::Tool | kCloseButtonOnly);
  // Closing decides nothing by itself: the application's main-window rule does.
  setAttribute(Qt::WA_QuitOnClose, false);

  scrollArea_ = new QScrollArea(this);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  // A scroll area is a tab stop of its own unless told otherwise.
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  // The client grows with the window but not below its own minimum size, which Place raises; below
  // that the scroll bars appear.
  scrollArea_->setWidgetResizable(true);
  client_ = new QWidget;
  client_->setAutoFillBackground(true);
  scrollArea_->setWidget(client_);
  setCentralWidget(scrollArea_);
  // The window sets no minimum size of its own: smaller than its contents, it scrolls.
  layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

// Call this before the window is shown, since Qt hides a window when its flags change. closeEvent
// reads mainForm_ to decide whether closing ends the program.
void Form::BecomeMainForm() {
  mainForm_ = true;
  // A tool window gets no taskbar entry on a Linux desktop; the main window stands for
  // the program there.
  setWindowFlags(Qt::Window | kCloseButtonOnly);
}

void Form::RunFormCreate() {
  // The lookup goes through the virtual metaObject(), so it finds a derived form's slot once that
  // form is constructed. A form without one gives -1 and nothing runs.
  const int index = metaObject()->indexOfMethod("FormCreate()");
  if (index >= 0) metaObject()->method(index).invoke(this, Qt::DirectConnection);
}

void Form::ShowAtCreation() {
  if (visibleAtCreation_) show();
}

void Form::SetCaption(const std::string& caption) { setWindowTitle(ToText(caption)); }

void Form::SetBounds(int left, int top, int width, int height) {
  bounds_ = QRect(left, top, width, height);
  // move() places the frame, resize() sizes the inside: the inside is made smaller by the
  // frame once the desktop has framed the window (FitFrame).
  move(left, top);
  resize(width, height);
}

void Form::SetColor(const QColor& color) {
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, color);
  client_->setPalette(palette);
}

void Form::SetFont(const FontSpec& font) {
  client_->setFont(MakeFont(font));
  QPalette palette = client_->palette();
  // One role for each kind of control: labels draw with WindowText, edits with Text and buttons
  // with ButtonText.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, font.color);
  }
  client_->setPalette(palette);
}

template <class Control>
Control* Form::Place(Control* control, const char* name, QRect bounds) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(bounds);
  // Each dimension keeps its largest value so far: a control at 10,20 sized 100 by 30 asks for 110
  // by 50, and one ending at 250,25 then makes it 250 by 50.
  const QSize extent = client_->minimumSize().expandedTo(
      QSize(bounds.x() + bounds.width(), bounds.y() + bounds.height()));
  client_->setMinimumSize(extent);
  return control;
}

// The handler must be a slot or invokable method without arguments. Call this from the derived
// constructor or later: while the base constructor runs, metaObject() does not yet describe the
// derived class. A misspelt name ends the program as the form is built, not at the first press.
template <class Sender, class Signal>
void Form::Bind(Sender* sender, Signal signal, const char* name) {
  const QByteArray signature = QByteArray(name) + "()";
  const int index = metaObject()->indexOfMethod(signature.constData());
  if (index < 0) {
    qFatal("%s has no handler %s", metaObject()->className(), name);
  }
  const QMetaMethod handler = metaObject()->method(index);
  // The lambda takes no arguments, so the checked flag that clicked and triggered carry is
  // dropped. The direct connection runs the handler before invoke returns, still inside Call.
  connect(sender, signal, this, [this, handler] {
    Application::Instance().Call([this, &handler] { handler.invoke(this, Qt::DirectConnection); });
  });
}

Label* Form::AddLabel(const char* name, QRect bounds, const std::string& text) {
  auto* label = Place(new Label(client_), name, bounds);
  label->SetText(text);
  return label;
}

Label* Form::AddLabel(const char* name, QRect bounds, const std::string& text,
                      const FontSpec& font) {
  Label* label = AddLabel(name, bounds, text);
  // Setting the font after the text is fine, because Label measures its indent again on a font
  // change.
  label->setFont(MakeFont(font));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, font.color);
  label->setPalette(palette);
  return label;
}

Edit* Form::AddEdit(const char* name, QRect bounds, int tabOrder, const std::string& hint) {
  auto* edit = Place(new Edit(client_), name, bounds);
  if (!hint.empty()) edit->setToolTip(ToText(hint));
  tabOrder_.emplace_back(tabOrder, edit);
  return edit;
}

Button* Form::AddButton(const char* name, QRect bounds, const std::string& text, int tabOrder,
                        const char* onClick) {
  auto* button = Place(new Button(client_), name, bounds);
  button->setText(ToText(text));
  tabOrder_.emplace_back(tabOrder, button);
  Bind(button, &QPushButton::clicked, onClick);
  return button;
}

Bevel* Form::AddBevel(const char* name, QRect bounds, Bevel::Style style) {
  return Place(new Bevel(client_, style), name, bounds);
}

QMenu* Form::AddMenu(const char* name, const std::string& text) {
  QMenu* menu = menuBar()->addMenu(ToText(text));
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction* Form::AddMenuItem(QMenu* menu, const char* name, const std::string& text,
                           const char* onClick) {
  QAction* item = menu->addAction(ToText(text));
  item->setObjectName(QString::fromLatin1(name));
  Bind(item, &QAction::triggered, onClick);
  return item;
}

QAction* Form::AddMenuSeparator(QMenu* menu, const char* name) {
  QAction* separator = menu->addSeparator();
  separator->setObjectName(QString::fromLatin1(name));
  return separator;
}

OpenDialog* Form::AddOpenDialog(const char* name) {
  auto* dialog = new OpenDialog(this);
  dialog->setObjectName(QString::fromLatin1(name));
  return dialog;
}

void Form::FinishControls() {
  // Stable, so equal positions keep the order they were added in. Positions added as 2, 0, 1 are
  // linked 0 to 1, then 1 to 2, and 0 gets the focus.
  std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < tabOrder_.size(); ++i) {
    setTabOrder(tabOrder_[i - 1].second, tabOrder_[i].second);
  }
  if (!tabOrder_.empty()) tabOrder_.front().second->setFocus();
}

bool Form::event(QEvent* event) {
  // The base class handles the event first, so FitFrame works on the window's updated state.
  const bool result = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      FitFrame();
      break;
    default:
      break;
  }
  return result;
}

void Form::FitFrame() {
  if (frameFitted_ || windowHandle() == nullptr) return;
  // The desktop reports the frame some time after the window is shown; until then, and
  // where there is no frame at all, the inside has the whole outer size.
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  // Set before resizing, because resize and move can send events that lead back here through
  // event().
  frameFitted_ = true;
  // With an outer size of 400 by 300 and a frame of 4 at the left, right and bottom and 30 at the
  // top, the inside becomes 392 by 266.
  resize(bounds_.width() - frame.left() - frame.right(),
         bounds_.height() - frame.top() - frame.bottom());
  move(bounds_.topLeft());
}

void Form::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (mainForm_ && event->isAccepted()) Application::Instance().Terminate();
}

}  // namespace platform::ui
