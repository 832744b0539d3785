#pragma once
// A private X server and child processes for the display tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace morvath::testing {

// A child process with its output in temporary files.
class ChildProcess {
public:
  static std::optional<ChildProcess> start(const std::string& program, const std::vector<std::string>& arguments,
                                           const std::map<std::string, std::string>& environment);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  // The exit status, or nothing if it is still running after `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  bool running();
  std::string output() const;  // standard output and standard error, in that order
  int pid() const { return pid_; }
  // The largest resident size the process reached, in KiB, once it has ended.
  std::optional<long> peak_kib() const { return peak_kib_; }

private:
  ChildProcess(int pid, std::string out, std::string err) : pid_(pid), out_(std::move(out)), err_(std::move(err)) {}
  int pid_ = -1;
  std::optional<int> status_;
  std::optional<long> peak_kib_;
  std::string out_;
  std::string err_;
};

// Xvfb on a display number no one uses, stopped when released.
class Xvfb {
public:
  // `options` go to the server as they are ("-extension", "MIT-SHM" turns
  // that extension off).
  static std::optional<Xvfb> start(int width, int height, const std::vector<std::string>& options = {});
  Xvfb(Xvfb&&) noexcept;
  ~Xvfb();

  std::string display_name() const { return ":" + std::to_string(number_); }
  Display* display() const { return display_; }
  // Runs xdotool on this display and waits for it.
  bool xdotool(const std::vector<std::string>& arguments);

private:
  Xvfb(int number, std::optional<ChildProcess> server, Display* display)
      : number_(number), server_(std::move(server)), display_(display) {}
  int number_;
  std::optional<ChildProcess> server_;
  Display* display_;
};

// Tests `condition` every `interval` until it holds or `timeout` passes. A
// timing taken when the condition holds is late by up to one interval.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval = std::chrono::milliseconds(20));
// User plus system time, in milliseconds, from a /proc stat file (a process's
// or one of its threads').
std::optional<double> cpu_milliseconds(const std::string& stat_path);
bool program_available(const std::string& name);

struct WindowInfo {
  unsigned long id;
  int x, y;
  unsigned width, height;
  bool viewable;
};
// The children of a window (the root when `parent` is 0).
std::vector<WindowInfo> child_windows(Display* display, unsigned long parent);
// A viewable top-level window with this title.
std::optional<WindowInfo> find_window(Display* display, const std::string& title);

// Asks a top-level window to close, as a window manager's close box does.
bool request_close(Display* display, unsigned long window);

// What a window shows, 8-bit red, green, blue per pixel, row by row.
struct Image {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint8_t> rgb;

  std::array<std::uint8_t, 3> at(unsigned x, unsigned y) const {
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};
// The contents of a mapped window (nothing when it cannot be read).
std::optional<Image> capture_window(Display* display, unsigned long window);

// How many times slower the engine runs under the address sanitizer; the
// display tests' bounds on time and processor time scale by it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSanitizerSlowdown = 5.0;
#else
inline constexpr double kSanitizerSlowdown = 1.0;
#endif

// The environment of a program a display test starts (on top of the test's
// own): `server`'s display, logs at info without colours, `config_home` as its
// configuration folder; `extra` adds to that or replaces.
std::map<std::string, std::string> child_environment(const Xvfb& server, const std::filesystem::path& config_home,
                                                     const std::map<std::string, std::string>& extra = {});
// For a program that loads the software Vulkan driver: the driver is unloaded
// at exit and leaves allocations no module can be named for; the unit tests,
// which keep it loaded, check the leaks of our own code.
inline const std::pair<const std::string, std::string> kNoLeakCheck{"ASAN_OPTIONS", "detect_leaks=0"};
// Leak checks with the suppressions of the checkout at `source_dir`.
std::pair<const std::string, std::string> leak_suppressions(const std::string& source_dir);

// A test suite with one private X server of this size for all its tests (the
// tests skip when Xvfb or xdotool is missing) and an empty configuration folder
// for each test.
template <int Width, int Height>
class XvfbTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!program_available("Xvfb") || !program_available("xdotool")) return;
    server_ = new std::optional<Xvfb>(Xvfb::start(Width, Height));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (server_ == nullptr) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!server_->has_value()) GTEST_SKIP() << "Xvfb did not start";
    char pattern[] = "/tmp/ostrel-display-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    config_home_ = pattern;
  }
  void TearDown() override {
    if (!config_home_.empty()) std::filesystem::remove_all(config_home_);
  }

  Xvfb& x() { return own_server_ != nullptr ? *own_server_ : **server_; }
  // Runs the rest of the test on another server (none: the suite's again).
  void use_server(Xvfb* server) { own_server_ = server; }
  // The environment of a program started on the current server, with the
  // test's configuration folder.
  std::map<std::string, std::string> child_environment(const std::map<std::string, std::string>& extra = {}) {
    return morvath::testing::child_environment(x(), config_home_, extra);
  }
  // Presses a key and checks that `process` ends with status 0 within a minute.
  void end_with_key(ChildProcess& process) {
    ASSERT_TRUE(x().xdotool({"key", "a"}));
    auto status = process.wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << process.output();
    EXPECT_EQ(*status, 0) << process.output();
  }

  static inline std::optional<Xvfb>* server_ = nullptr;
  Xvfb* own_server_ = nullptr;
  std::filesystem::path config_home_;
};

}  // namespace morvath::testing
