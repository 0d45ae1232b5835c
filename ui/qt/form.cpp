#include <QCloseEvent>
#include <QLayout>
#include <QScrollArea>
#include <QWindow>
#include <memory>
#include <vector>

#include "ui/application.h"
#include "ui/qt/fonts.h"
#include "ui/qt/frame_extents.h"
#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace ui {

namespace {

const Qt::WindowFlags kCloseButtonOnly =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The frame a window is first sized for where the desktop does not say before the window
// is shown (a Wayland compositor that draws the frame itself, an X window manager that
// does not answer the request): openbox's, a thin border under a 20-pixel caption.
const QMargins kUsualFrame(1, 20, 1, 5);

}  // namespace

Form::Form(const char* name) : impl_(std::make_unique<Impl>()) {
  impl_->window = new qt::FormWindow(name, Application::Instance().MainForm() == nullptr);
}

Form::~Form() { delete impl_->window; }

void Form::Show() {
  // Shown as a window opened by the user: in front, and with the keyboard. On Wayland a
  // client cannot raise its own window, and activation is a request: Qt makes it an
  // xdg-activation one where the compositor offers that, with the token the launcher
  // passed (XDG_ACTIVATION_TOKEN) or one for the user's last key or click.
  impl_->window->show();
  impl_->window->raise();
  impl_->window->activateWindow();
}

void Form::Hide() { impl_->window->hide(); }

bool Form::Visible() const { return impl_->window->isVisible(); }

void Form::Close() { impl_->window->close(); }

void Form::SetCaption(const std::string& caption) {
  impl_->window->setWindowTitle(qt::ToText(caption));
}

void Form::SetBounds(Bounds bounds) { impl_->window->SetOuterBounds(qt::ToQRect(bounds)); }

void Form::SetColor(Color color) {
  QWidget* client = impl_->window->Client();
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, qt::ToQColor(color));
  client->setPalette(palette);
}

void Form::SetFont(const FontSpec& font) {
  QWidget* client = impl_->window->Client();
  client->setFont(qt::MakeFont(font));
  qt::SetTextColor(client, font.color,
                   {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
}

void Form::NameOpenDialog(OpenDialog& dialog, const char* name) {
  dialog.Internals().objectName = QString::fromLatin1(name);
}

void Form::FinishControls() {
  const std::vector<QWidget*> order = impl_->tabOrder.Controls();
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  if (!order.empty()) order.front()->setFocus();
}

namespace qt {

FormWindow::FormWindow(const char* name, bool mainWindow)
    : QMainWindow(nullptr), mainWindow_(mainWindow) {
  setObjectName(QString::fromLatin1(name));
  // A tool window gets no taskbar entry on a Linux desktop; the main window stands for
  // the program there.
  setWindowFlags((mainWindow ? Qt::Window : Qt::Tool) | kCloseButtonOnly);
  // Closing decides nothing by itself: the application's main-window rule does.
  setAttribute(Qt::WA_QuitOnClose, false);

  scrollArea_ = new QScrollArea(this);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  // A scroll area is a tab stop of its own unless told otherwise.
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  scrollArea_->setWidgetResizable(true);
  client_ = new QWidget;
  client_->setAutoFillBackground(true);
  scrollArea_->setWidget(client_);
  setCentralWidget(scrollArea_);
  // The window sets no minimum size of its own: smaller than its contents, it scrolls.
  layout()->setSizeConstraint(QLayout::SetNoConstraint);
  // The desktop is asked for the frame now, with the native window made (unmapped), so
  // that its answer comes while the controls are made.
  winId();
  RequestFrameExtents(windowHandle());
}

void FormWindow::SetOuterBounds(QRect bounds) {
  bounds_ = bounds;
  // The inside is made smaller by the frame when the window is first shown (FitFrame).
  move(bounds.topLeft());
  resize(bounds.size());
}

void FormWindow::setVisible(bool visible) {
  const bool first = visible && !askedForFrame_;
  if (first) {
    askedForFrame_ = true;
    const QMargins answer = FrameExtentsBeforeMapping(windowHandle());
    // Where the desktop tells nothing before mapping, the inside starts at the size a
    // usual frame leaves, so that a frame learnt later changes the size little or not
    // at all.
    FitFrame(answer.isNull() ? kUsualFrame : answer);
  }
  QMainWindow::setVisible(visible);
  // A frame that Qt draws itself (Wayland's client-side decorations) exists from here
  // on, before the window's first picture is sent.
  if (first && windowHandle() != nullptr) FitFrame(windowHandle()->frameMargins());
}

bool FormWindow::event(QEvent* event) {
  const bool result = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      // Where the desktop did not answer before mapping, or framed the window otherwise
      // than it said, the frame it reports now decides.
      if (windowHandle() != nullptr) FitFrame(windowHandle()->frameMargins());
      break;
    default:
      break;
  }
  return result;
}

void FormWindow::FitFrame(QMargins frame) {
  if (frame.isNull() || frame == fittedFrame_) return;
  fittedFrame_ = frame;
  // The inside's own place and size, whether or not Qt knows the frame yet (move() would
  // place the frame's corner where Qt knows the frame, the inside where it does not).
  setGeometry(
      QRect(bounds_.topLeft() + QPoint(frame.left(), frame.top()), bounds_.size().shrunkBy(frame)));
  // A hidden window hands its place to the native window only when shown, and a native
  // window whose frame Qt has read meanwhile would take it for the frame's: the native
  // window is told the inside's now.
  if (windowHandle() != nullptr) windowHandle()->setGeometry(geometry());
}

void FormWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (mainWindow_ && event->isAccepted()) Application::Instance().Terminate();
}

}  // namespace qt
}  // namespace ui
