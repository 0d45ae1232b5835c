// Pings a window as a window manager does (_NET_WM_PING), every 20 ms, and measures how
// long each ping waits for its answer: a program whose event loop is held answers
// nothing until the loop runs again.
// Usage: tamblet_x11_ping WINDOW_ID
// Pings until it is sent SIGTERM or SIGINT (or the window is gone), then prints one line:
//   pings N answered M worst W ms
// W the longest wait of an answered ping, or of one still unanswered when it stopped.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace {

volatile std::sig_atomic_t stopped = 0;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

bool Exists(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  const bool exists = reply != nullptr;
  std::free(reply);
  return exists;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
    return 2;
  }
  const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  std::signal(SIGTERM, [](int) { stopped = 1; });
  std::signal(SIGINT, [](int) { stopped = 1; });
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The answer is sent to the root window, to whoever listens there for its structure
  // (Qt) or its children's (Wine).
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
  const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");

  using Clock = std::chrono::steady_clock;
  const auto every = std::chrono::milliseconds(20);
  std::map<std::uint32_t, Clock::time_point> waiting;
  std::uint32_t sent = 0;
  int answered = 0;
  Clock::duration worst{};
  Clock::time_point nextPing = Clock::now();
  while (!stopped && Exists(connection, window)) {
    const Clock::time_point now = Clock::now();
    if (now >= nextPing) {
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      event.type = protocols;
      event.data.data32[0] = ping;
      event.data.data32[1] = ++sent;  // the "timestamp", which the answer carries back
      event.data.data32[2] = window;
      waiting[sent] = now;
      xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&event));
      xcb_flush(connection);
      nextPing = now + every;
    }
    while (xcb_generic_event_t* got = xcb_poll_for_event(connection)) {
      const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(got);
      if ((got->response_type & 0x7f) == XCB_CLIENT_MESSAGE && answer->data.data32[0] == ping) {
        const auto it = waiting.find(answer->data.data32[1]);
        if (it != waiting.end()) {
          if (Clock::now() - it->second > worst) worst = Clock::now() - it->second;
          ++answered;
          waiting.erase(it);
        }
      }
      std::free(got);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const Clock::time_point end = Clock::now();
  for (const auto& [stamp, at] : waiting) {
    if (end - at > worst) worst = end - at;
  }
  std::printf(
      "pings %u answered %d worst %lld ms\n", sent, answered,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(worst).count()));
  xcb_disconnect(connection);
  return 0;
}
