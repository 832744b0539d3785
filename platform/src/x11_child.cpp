// Preview windows live inside the host's window: the toolkit makes an ordinary
// window, which is then moved into the host's window. The host may destroy its
// window at any time, so a watcher on a connection of its own reports that, and X
// errors about windows that no longer exist are not fatal.
#include "x11_child.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#include "base/log.hpp"

// Last: the X11 headers define macros with common names.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

namespace platform::x11 {
namespace {

constexpr std::string_view kX11ChildLog = "platform::x11";

// Set once, by install_tolerant_error_handler; errors that are not tolerated are passed on to it.
XErrorHandler previous_handler = nullptr;

// Swallows only errors about windows and drawables that do not exist. Others go to the handler
// found at installation, which in plain Xlib prints the error and ends the process.
int tolerant_error_handler(Display* display, XErrorEvent* error) {
  // A host window (and with it our child) may vanish between two requests.
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    base::log::debug(kX11ChildLog, "Ignoring X error {} for window {:#x}", static_cast<int>(error->error_code),
                     static_cast<unsigned long>(error->resourceid));
    return 0;
  }
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

// The handler belongs to the whole process, not to one connection. It must be installed through
// here only once: a second XSetErrorHandler could return our own handler as the previous one,
// which would then call itself without end.
void install_tolerant_error_handler() {
  static std::once_flag once;
  std::call_once(once, [] { previous_handler = XSetErrorHandler(tolerant_error_handler); });
}

}  // namespace

base::Result<void, Error> reparent(SDL_Window* window, std::uint64_t parent, int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return std::unexpected(Error{ErrorKind::Window, SDL_GetError()});
  if (info.subsystem != SDL_SYSWM_X11)
    return std::unexpected(Error{ErrorKind::Window, "child windows need the X11 window system"});
  install_tolerant_error_handler();
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  // Checked with a round trip of its own, because a bad parent in XReparentWindow would only raise
  // an error that the tolerant handler drops, and the caller would take the move for done.
  if (XGetWindowAttributes(display, static_cast<::Window>(parent), &attributes) == 0) {
    return std::unexpected(Error{ErrorKind::Window, fmt::format("no window with handle {}", parent)});
  }
  XReparentWindow(display, info.info.x11.window, static_cast<::Window>(parent), x, y);
  // Waits until the server has handled the move, so the caller can show the window knowing it is
  // no longer at the top level.
  XSync(display, False);
  return {};
}

// Shared by the owner and the watcher thread. The thread keeps a plain pointer to it, so it lives
// on the heap and must outlast the thread, which the destructor ensures by joining first.
struct ParentWatch::State {
  Display* display = nullptr;
  ::Window parent = 0;
  std::uint32_t child_id = 0;
  std::uint32_t event_type = 0;
  int stop_pipe[2] = {-1, -1};
  // Atomic because the watcher thread sets it while parent_gone reads it from another.
  std::atomic<bool> gone{false};
  std::thread thread;

  void run() {
    int fd = ConnectionNumber(display);
    while (true) {
      // Events already read into Xlib's own queue no longer make the socket readable, so the queue
      // is emptied before each poll; otherwise the thread could sleep on an event it already has.
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == parent) {
          // Set before the event is posted, so whoever handles that event already finds
          // parent_gone true.
          gone = true;
          SDL_Event destroyed{};
          destroyed.type = event_type;
          destroyed.window.windowID = child_id;
          SDL_PushEvent(&destroyed);
          return;
        }
      }
      pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
      // A signal can interrupt poll; the results are then not valid, so the loop starts over.
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      // A lost connection ends the watch without marking the parent as gone, since nothing was
      // learned about it.
      if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return;
    }
  }
};

base::Result<std::unique_ptr<ParentWatch>, Error> ParentWatch::start(std::uint64_t parent, std::uint32_t child_id,
                                                                     std::uint32_t event_type) {
  install_tolerant_error_handler();
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(nullptr);
  if (state->display == nullptr) return std::unexpected(Error{ErrorKind::Window, "cannot open the X display"});
  state->parent = static_cast<::Window>(parent);
  state->child_id = child_id;
  state->event_type = event_type;
  XSelectInput(state->display, state->parent, StructureNotifyMask);
  // The server has the event selection before the thread starts, so a parent destroyed from here
  // on is reported.
  XSync(state->display, False);
  if (pipe(state->stop_pipe) != 0) {
    // State has no destructor that closes the connection, so this early exit closes it by hand.
    XCloseDisplay(state->display);
    return std::unexpected(Error{ErrorKind::Window, "cannot make the watcher's pipe"});
  }
  // Moving the unique_ptr into the ParentWatch does not move the State itself, so this pointer
  // stays good.
  State* raw = state.get();
  state->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<ParentWatch>(new ParentWatch(std::move(state)));
}

ParentWatch::ParentWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

void prepare() {
  XInitThreads();
  install_tolerant_error_handler();
}

void* display_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

void note_unmapped(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.display = info.info.x11.display;
  event.xunmap.event = info.info.x11.window;
  event.xunmap.window = info.info.x11.window;
  // The event goes to the front of the local queue without passing through the server; pumping
  // right after makes the toolkit take it in before the caller destroys the window.
  XPutBackEvent(info.info.x11.display, &event);
  SDL_PumpEvents();
}

void sync(void* display) {
  if (display != nullptr) XSync(static_cast<Display*>(display), False);
}

bool ParentWatch::parent_gone() const { return state_->gone; }

// The order matters: the byte wakes the thread out of poll, the join waits for it to finish, and
// only then are the pipe and the connection it uses closed. If the thread ended earlier because
// the parent went, the byte stays unread and the join returns at once.
ParentWatch::~ParentWatch() {
  if (!state_) return;
  char byte = 1;
  [[maybe_unused]] auto written = write(state_->stop_pipe[1], &byte, 1);
  if (state_->thread.joinable()) state_->thread.join();
  close(state_->stop_pipe[0]);
  close(state_->stop_pipe[1]);
  XCloseDisplay(state_->display);
}

// Uses a short-lived connection of its own, so it works without a toolkit window. A handle that
// names no window makes the status 0 and gives nothing, with the X error dropped by the tolerant
// handler.
std::optional<std::pair<std::uint32_t, std::uint32_t>> client_size(std::uint64_t window) {
  if (window == 0) return std::nullopt;
  install_tolerant_error_handler();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  XWindowAttributes attributes;
  Status status = XGetWindowAttributes(display, static_cast<::Window>(window), &attributes);
  XCloseDisplay(display);
  if (status == 0) return std::nullopt;
  return std::pair<std::uint32_t, std::uint32_t>(
      static_cast<std::uint32_t>(attributes.width < 0 ? 0 : attributes.width),
      static_cast<std::uint32_t>(attributes.height < 0 ? 0 : attributes.height));
}

}  // namespace platform::x11
