#include "ui/qt/display.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ui::qt {

namespace {

// A message Qt gave while connecting, kept to be passed on once it has connected.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* held = nullptr;
const char* programName = "";

std::string DisplayName(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

// Why no display could be opened, from what the environment names.
std::string NoDisplayReason() {
  const std::string x11 = DisplayName("DISPLAY");
  const std::string wayland = DisplayName("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) {
    return "neither DISPLAY nor WAYLAND_DISPLAY is set; start it from a desktop session, or "
           "on a virtual X server: xvfb-run -a " +
           std::string(programName);
  }
  std::string reason = "cannot connect to";
  if (!wayland.empty()) reason += " the Wayland display \"" + wayland + "\"";
  if (!wayland.empty() && !x11.empty()) reason += " or to";
  if (!x11.empty()) reason += " the X display \"" + x11 + "\"";
  return reason;
}

// The handler while Qt connects: a fatal message there is Qt giving up on every platform
// it tried; the platform plugins' warnings are the story of that, held back.
void WhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s: no display: %s\n", programName, NoDisplayReason().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  const bool platform =
      context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0;
  // The Wayland plugin reports a missing compositor outside its logging category.
  if (platform || text.startsWith(QLatin1String("Failed to create wl_display"))) {
    held->push_back({type, context.file, context.function, context.category, context.line, text});
    return;
  }
  previousHandler(type, context, text);
}

}  // namespace

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, const char* program) {
  std::vector<HeldMessage> messages;
  held = &messages;
  programName = program;
  previousHandler = qInstallMessageHandler(WhileConnecting);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previousHandler);
  held = nullptr;
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                     m.category.constData());
    previousHandler(m.type, context, m.text);
  }
  return application;
}

}  // namespace ui::qt
