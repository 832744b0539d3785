/*
 * Runs the programs under test on a private X server and looks at what they show. ChildProcess
 * starts a program with its output going to temporary files and cleans up after it; Xvfb joins a
 * server process with a connection to its display. The free functions list, find, close and
 * capture windows over such a connection. Waiting is done by polling, with a limit on the time.
 * Xvfb::start also installs the X error handler that lets window queries fail quietly, so it has
 * to run before them.
 */
#include "display_harness.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace morvath::testing {

using namespace std::chrono_literals;

std::optional<ChildProcess> ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                                                const std::map<std::string, std::string>& environment) {
  // Together with the process id this keeps the file names apart, both between children and
  // between test programs running side by side.
  static int counter = 0;
  std::string base = (std::filesystem::temp_directory_path() /
                      ("ostrel-child-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                         .string();
  std::string out = base + ".out";
  std::string err = base + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Files instead of pipes: the child cannot block on a full pipe, and output() can read what is
  // there while the child still runs. Truncating clears what an earlier process with the same id
  // may have left.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // The caller's values replace inherited ones. The default further down is added last and only
  // fills a gap, so either source can override it.
  for (const auto& [name, value] : environment) env[name] = value;
  // Without a session bus the bus library that the windowing library loads
  // starts one of its own: a daemon left behind by every run, and a fork
  // taken while the program's other threads run, which under the sanitizers'
  // allocator can leave the forked child waiting on a lock for ever.
  env.try_emplace("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken once the vector is complete. Adding a string later could move the others
  // and leave these pointers dangling; the same holds for args.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  return ChildProcess(pid, out, err);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), status_(other.status_), out_(std::move(other.out_)), err_(std::move(other.err_)) {
  // Marks the source as empty, so its destructor neither kills the process nor deletes the output
  // files that now belong to this object.
  other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  // A stored status means the process has been reaped and its id may have passed to another one,
  // so no signal is sent then. Otherwise waitpid follows the kill so that no zombie stays behind.
  if (!status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::filesystem::remove(out_);
  std::filesystem::remove(err_);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  // A process can be reaped once, so later calls have to answer from the kept status.
  if (status_) return status_;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    struct rusage usage {};
    pid_t done = wait4(pid_, &status, WNOHANG, &usage);
    if (done == pid_) {
      // A normal exit gives its own code, and death by signal gives 128 plus the number, as shells
      // do: SIGKILL, 9, becomes 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      peak_kib_ = usage.ru_maxrss;
      return status_;
    }
    // Checked after the look at the process, so a timeout of zero still polls once. running()
    // depends on that.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

bool ChildProcess::running() { return !wait(0ms).has_value(); }

std::string ChildProcess::output() const {
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Standard output comes first and standard error after it, so the text is not in order of time
  // across the two.
  return read(out_) + read(err_);
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tried before the clock is read, so it runs at least once. A slow condition is
  // not cut short and can overrun the timeout.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

// User plus system time, in milliseconds, from a /proc stat file.
std::optional<double> cpu_milliseconds(const std::string& stat_path) {
  std::ifstream in(stat_path);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command name may hold spaces; the fields count from its closing parenthesis.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Skips the parenthesis and the space after it. What follows starts with the process state,
  // which is field 3, hence the count below.
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) {
      system = std::stoull(field);
      // Fields 14 and 15 are in clock ticks. At 100 ticks a second, 150 + 50 ticks are 2000
      // milliseconds.
      return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  return std::nullopt;
}

bool program_available(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

namespace {

// The programs under test open and close windows while the harness looks at
// them, so a window can vanish between listing it and asking about it. Xlib's
// default handler would end the test program for that; the query just fails.
int ignore_vanished_windows(Display* display, XErrorEvent* error) {
  // The return value means nothing to Xlib; what counts is that the handler returns, so the failed
  // call can report failure to its caller. Other errors are printed and the program goes on as
  // well.
  if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch) return 0;
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
  return 0;
}

}  // namespace

std::optional<Xvfb> Xvfb::start(int width, int height, const std::vector<std::string>& options) {
  XSetErrorHandler(ignore_vanished_windows);
  // Display numbers spread by process id, so that parallel runs rarely meet.
  int first = 200 + static_cast<int>(getpid() % 500);
  for (int n = first; n < first + 40; ++n) {
    // An X server marks its display number with a lock file and a socket; either one means that
    // the number is taken.
    if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
        std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
      continue;
    }
    std::vector<std::string> arguments{":" + std::to_string(n), "-screen", "0",
                                       std::to_string(width) + "x" + std::to_string(height) + "x24",
                                       "-nolisten", "tcp", "-noreset"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto server = ChildProcess::start("Xvfb", arguments, {});
    // The program could not be started at all, so another display number would not help.
    if (!server) return std::nullopt;
    std::string name = ":" + std::to_string(n);
    Display* display = nullptr;
    wait_until(
        [&] {
          // A server that has ended, perhaps because another took the number first, stops the wait
          // with display still null, and the loop goes on to the next number.
          if (!server->running()) return true;
          display = XOpenDisplay(name.c_str());
          return display != nullptr;
        },
        60s);
    if (display != nullptr) return Xvfb(n, std::move(server), display);
  }
  return std::nullopt;
}

Xvfb::Xvfb(Xvfb&& other) noexcept
    : number_(other.number_), server_(std::move(other.server_)), display_(other.display_) {
  other.display_ = nullptr;
  // Moving from an optional leaves it engaged, here with a process id of -1. Without the reset the
  // destructor would pass that to kill, where -1 means every process the user may signal.
  other.server_.reset();
}

Xvfb::~Xvfb() {
  // The connection is closed while the server still lives, since Xlib ends the whole program when
  // it finds the connection broken.
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_) {
    // SIGTERM lets the server remove its lock file and socket, which would otherwise make the
    // number look taken. SIGKILL follows after two seconds, and the last wait reaps the process.
    kill(server_->pid(), SIGTERM);
    if (!server_->wait(2000ms)) kill(server_->pid(), SIGKILL);
    server_->wait(2000ms);
  }
}

bool Xvfb::xdotool(const std::vector<std::string>& arguments) {
  auto tool = ChildProcess::start("xdotool", arguments, {{"DISPLAY", display_name()}});
  if (!tool) return false;
  // If the tool is still running after this, the result is false and its destructor kills it.
  auto status = tool->wait(60s);
  return status && *status == 0;
}

std::vector<WindowInfo> child_windows(Display* display, unsigned long parent) {
  std::vector<WindowInfo> out;
  ::Window root_return = 0, parent_return = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  ::Window of = parent != 0 ? parent : DefaultRootWindow(display);
  if (XQueryTree(display, of, &root_return, &parent_return, &children, &count) == 0) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // The window vanished after it was listed, so it is left out.
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    out.push_back(WindowInfo{children[i], attributes.x, attributes.y, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), attributes.map_state == IsViewable});
  }
  if (children != nullptr) XFree(children);
  return out;
}

// Looks at direct children of the root window, so a window that a window manager has put inside a
// frame is not found. The title must match in full and the window must be visible.
std::optional<WindowInfo> find_window(Display* display, const std::string& title) {
  for (const auto& window : child_windows(display, 0)) {
    char* name = nullptr;
    if (XFetchName(display, window.id, &name) != 0 && name != nullptr) {
      bool match = title == name;
      XFree(name);
      if (match && window.viewable) return window;
    }
  }
  return std::nullopt;
}

std::map<std::string, std::string> child_environment(const Xvfb& server, const std::filesystem::path& config_home,
                                                     const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> environment{{"DISPLAY", server.display_name()},
                                                 {"MORVATH_LOG", "info"},
                                                 {"MORVATH_LOG_STYLE", "never"},
                                                 {"XDG_CONFIG_HOME", config_home.string()}};
  for (const auto& [name, value] : extra) environment[name] = value;
  return environment;
}

std::pair<const std::string, std::string> leak_suppressions(const std::string& source_dir) {
  return {"LSAN_OPTIONS", "suppressions=" + source_dir + "/scripts/lsan.supp"};
}

// Sends the message a window manager sends for its close button, so the program can shut down in
// its own way. True means that the event was sent, not that the window has closed.
bool request_close(Display* display, unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 means the data is passed as longs, even where a long has 64 bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  // Pushes the event out and waits until the server has handled it, so an error for a vanished
  // window arrives before the return.
  XSync(display, False);
  return sent;
}

std::optional<Image> capture_window(Display* display, unsigned long window) {
  XWindowAttributes attributes;
  // Asking for the image of an unmapped window is an X error, so that case is sorted out first.
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
    return std::nullopt;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  // The channel of a mask, scaled to 8 bits.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    // An empty mask has no lowest set bit, so the search below would not end.
    if (mask == 0) return std::uint8_t{0};
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // The largest value the channel can hold. Mask 0xf800 gives shift 11 and top 31, so 31 becomes
    // 255 and 15 becomes 123.
    unsigned long top = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
  };
  Image out;
  out.width = static_cast<unsigned>(image->width);
  out.height = static_cast<unsigned>(image->height);
  out.rgb.reserve(static_cast<std::size_t>(out.width) * out.height * 3);
  for (unsigned y = 0; y < out.height; ++y) {
    for (unsigned x = 0; x < out.width; ++x) {
      // XGetPixel deals with the image's byte order and row padding, so the masks can be applied
      // to its result directly.
      unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
      out.rgb.push_back(channel(pixel, image->red_mask));
      out.rgb.push_back(channel(pixel, image->green_mask));
      out.rgb.push_back(channel(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return out;
}

}  // namespace morvath::testing
