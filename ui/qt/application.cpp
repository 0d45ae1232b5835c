#include "ui/application.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTranslator>
#include <algorithm>

#include "platform/errors.h"
#include "ui/common/caption_width.h"
#include "ui/common/run_aside.h"
#include "ui/qt/display.h"
#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace ui {

struct Application::Impl {
  Impl(int& argc, char** argv, const ProgramIdentity& identity);
  ~Impl();

  std::unique_ptr<QApplication> ownApplication;
  std::unique_ptr<QTranslator> translator;
};

Application::Impl::Impl(int& argc, char** argv, const ProgramIdentity& identity) {
  if (QCoreApplication::instance() == nullptr) {
    ownApplication = qt::OpenDisplay(argc, argv, identity.name.c_str());
  }
  // The window class on X11 and the application id on Wayland, which tie the windows to
  // the desktop entry and its icon.
  QCoreApplication::setApplicationName(qt::ToText(identity.name));
  QGuiApplication::setDesktopFileName(qt::ToText(identity.appId));
  QCoreApplication::setApplicationVersion(qt::ToText(identity.version));
  // The main-window rule decides when the program ends, not the last window closed.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own texts (the open-file dialog's buttons and columns) in the interface's
  // language; without the translations they stay English.
  translator = std::make_unique<QTranslator>();
  if (translator->load(qt::ToText(identity.translation),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.get());
  }
}

Application::Impl::~Impl() { QCoreApplication::removeTranslator(translator.get()); }

Application::ImplPtr Application::MakeImpl(int& argc, char** argv,
                                           const ProgramIdentity& identity) {
  return ImplPtr(new Impl(argc, argv, identity));
}

void Application::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

// Each window knew from its creation whether it is the main one (FormWindow), and the
// program's icon is the application's, which Qt gives every window.
void Application::FormAdopted(Form&, bool) {}

void Application::SetIcon(const std::string& resourceName) {
  // The build puts the program's icon under ":/icons/<name>/", one file a size (see
  // the backend's CMake file).
  const QDir folder(QStringLiteral(":/icons/") + qt::ToText(resourceName));
  QIcon icon;
  for (const QString& file : folder.entryList(QDir::Files)) icon.addFile(folder.filePath(file));
  QApplication::setWindowIcon(icon);
}

int Application::Run() {
  running_ = true;
  const int code = QApplication::exec();
  running_ = false;
  return code;
}

void Application::Terminate() {
  if (common::EndAfterRun()) return;
  QCoreApplication::exit(0);
}

namespace {

// The one message box of the application: caption, icon, text and, on a line of its own
// below the text, detail; one OK button, modal to the whole application, the window that
// was active before active again once it is dismissed.
void ShowBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text,
             const std::string& detail) {
  const qt::ActiveWindowKept kept;
  // No parent widget: the box would take over the form's font and colours.
  QMessageBox box(icon, qt::ToText(caption), qt::ToText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  // The box's second line, in a label of its own: the message stays the box's text.
  if (!detail.empty()) {
    box.setInformativeText(qt::ToText(detail));
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      label->setTextFormat(Qt::PlainText);
      // The box grows with the longer line, as the system's own boxes do, up to five
      // eighths of the screen; only a longer line is wrapped.
      const QScreen* screen = QGuiApplication::primaryScreen();
      const int most = screen != nullptr ? screen->availableGeometry().width() * 5 / 8 : 500;
      const int whole = label->fontMetrics().horizontalAdvance(label->text()) + 1;
      label->setMinimumWidth(std::min(whole, most));
    }
  }
  box.setWindowModality(Qt::ApplicationModal);
  qt::KeepCaptionWhole(box);
  box.exec();
}

}  // namespace

void Application::ShowError(const std::string& message, const std::string& detail) noexcept {
  ShowBox(QMessageBox::Critical, title_, message, detail);
}

void Application::ShowWarning(const std::string& text) noexcept {
  ShowBox(QMessageBox::Warning, title_, text, {});
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace ui

namespace ui::qt {

ActiveWindowKept::ActiveWindowKept()
    : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

ActiveWindowKept::~ActiveWindowKept() {
  if (window_ == nullptr || !window_->isVisible()) return;
  window_->activateWindow();
  if (focus_ != nullptr && focus_->window() == window_) focus_->setFocus(Qt::OtherFocusReason);
}

void KeepCaptionWhole(QMessageBox& box) {
  // The desktop draws the caption in a bold face beside the window's icon and its
  // buttons; a box made only as wide as a short message cuts it.
  QFont title = QApplication::font();
  title.setBold(true);
  const int square = box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const int wanted =
      common::CaptionBarWidth(QFontMetrics(title).horizontalAdvance(box.windowTitle()), square);
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace ui::qt
