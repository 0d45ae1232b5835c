#include "platform/ui/application.h"

#include <QApplication>
#include <QCursor>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <algorithm>

#include "platform/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/text.h"

#ifndef TAMBLET_VERSION
#define TAMBLET_VERSION ""
#endif

namespace platform::ui {

namespace {
Application* instance = nullptr;
}  // namespace

Application::Application(int& argc, char** argv) {
  if (QCoreApplication::instance() == nullptr) {
    ownApplication_ = std::make_unique<QApplication>(argc, argv);
  }
  instance = this;
  // The window class on X11 and the application id on Wayland, which tie the windows to
  // the desktop entry and its icon.
  QCoreApplication::setApplicationName(QStringLiteral("tamblet"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tamblet"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TAMBLET_VERSION));
  // The main-window rule decides when the program ends, not the last window closed.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own texts (the open-file dialog's buttons and columns) in the interface's
  // language; without the translations they stay English.
  translator_ = std::make_unique<QTranslator>();
  if (translator_->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator_.get());
  }
}

Application::~Application() {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    delete it->first;
    it->second();
  }
  forms_.clear();
  QCoreApplication::removeTranslator(translator_.get());
  if (instance == this) instance = nullptr;
}

Application& Application::Instance() { return *instance; }

void Application::SetTitle(const std::string& title) { title_ = title; }

void Application::AdoptForm(Form* form, std::function<void()> clearReference) {
  forms_.emplace_back(form, std::move(clearReference));
  if (mainForm_ == nullptr) {
    mainForm_ = form;
    form->BecomeMainForm();
  }
  Call([form] { form->RunFormCreate(); });
  form->ShowAtCreation();
}

int Application::Run() {
  running_ = true;
  const int code = QApplication::exec();
  running_ = false;
  return code;
}

void Application::Terminate() { QCoreApplication::exit(0); }

void Application::ShowError(const std::string& message) noexcept {
  const QPointer<QWidget> previous = QApplication::activeWindow();
  // No parent: the box would take over the form's font and colours.
  QMessageBox box(QMessageBox::Critical, ToText(title_), ToText(platform::BoxText(message)),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  if (previous != nullptr && previous->isVisible()) previous->activateWindow();
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace platform::ui
