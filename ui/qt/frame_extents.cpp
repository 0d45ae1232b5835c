#include "ui/qt/frame_extents.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ui/qt/testing.h"

namespace ui::qt {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// _NET_FRAME_EXTENTS of the window, once the window manager has set it.
bool ReadExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 QMargins& margins) {
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return false;
  }
  const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  margins = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
  return true;
}

FrameExtentsHook hook = nullptr;

void Tell(const char* step) {
  if (hook != nullptr) hook(step);
}

// The first value of a property of window that holds 32-bit values (windows, atoms),
// whatever type it was given, or 0 where unset; all its values into values when that is
// given.
std::uint32_t ReadList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                       std::vector<std::uint32_t>* values = nullptr) {
  // Up to 4096 values: every window manager's _NET_SUPPORTED list is shorter.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
  // A window that is gone gives an error, taken here rather than left for Qt to report.
  xcb_generic_error_t* error = nullptr;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, &error), &std::free);
  std::free(error);
  if (!reply || reply->format != 32) return 0;
  const int length = xcb_get_property_value_length(reply.get()) / 4;
  const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  if (values != nullptr) values->assign(value, value + length);
  return length > 0 ? value[0] : 0;
}

// Whether a window manager that answers _NET_REQUEST_FRAME_EXTENTS runs: the root
// window's _NET_SUPPORTING_WM_CHECK names a window that names itself the same way (a
// window manager that has gone leaves the root's property behind, naming a window that
// no longer exists), and the root's _NET_SUPPORTED lists the request. Without one,
// nothing would ever answer, and the wait for the answer would only delay the window.
bool AnswersFrameRequest(xcb_connection_t* connection, xcb_atom_t request) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  if (check == XCB_ATOM_NONE) return false;
  const xcb_window_t wm = ReadList(connection, root, check);
  if (wm == 0 || ReadList(connection, wm, check) != wm) return false;
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE) return false;
  std::vector<std::uint32_t> atoms;
  ReadList(connection, root, supported, &atoms);
  return std::find(atoms.begin(), atoms.end(), request) != atoms.end();
}

xcb_connection_t* Connection(QWindow* window) {
  if (window == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
    return nullptr;
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Sends the request for window's frame to the window manager.
void SendRequest(xcb_connection_t* connection, xcb_atom_t request, QWindow* window) {
  Tell("asked");
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window->winId());
  message.type = request;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

// The request's atom where a window manager answers it, else XCB_ATOM_NONE.
xcb_atom_t AnsweredRequest(xcb_connection_t* connection) {
  const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || !AnswersFrameRequest(connection, request)) return XCB_ATOM_NONE;
  return request;
}

}  // namespace

void SetFrameExtentsHook(FrameExtentsHook seam) { hook = seam; }

void RequestFrameExtents(QWindow* window) {
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) return;
  const xcb_atom_t request = AnsweredRequest(connection);
  if (request != XCB_ATOM_NONE) SendRequest(connection, request, window);
}

QMargins FrameExtentsBeforeMapping(QWindow* window) {
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) return {};
  const xcb_atom_t request = AnsweredRequest(connection);
  if (request == XCB_ATOM_NONE) return {};
  const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
  if (extents == XCB_ATOM_NONE) return {};
  const auto id = static_cast<xcb_window_t>(window->winId());
  // A window manager that knows the request has answered by now or answers within a
  // round trip or two; one that does not leaves the property unset.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(100);
  QMargins margins;
  if (ReadExtents(connection, id, extents, margins)) return margins;
  // The early request was lost (the window was made again since): ask once more.
  SendRequest(connection, request, window);
  while (!ReadExtents(connection, id, extents, margins)) {
    if (Clock::now() >= deadline) return {};
    Tell("waited");
    QThread::usleep(500);
  }
  return margins;
}

}  // namespace ui::qt
