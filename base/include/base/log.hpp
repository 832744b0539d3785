#pragma once
// The logging facade. Every record has a level and a target (the module path of
// its origin, such as "kestrune_core::player"); the filter decides per target
// which levels pass. A record that is filtered out is never formatted.
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::log {

enum class Level : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };

// "off", "error", "warn", "info", "debug", "trace" (any case). Unknown text is nullopt.
std::optional<Level> parse_level(std::string_view text);
std::string_view level_name(Level level);

// A parsed filter: a default level and per-target levels. A target directive
// applies to the target itself and to every module below it ("a::b" covers
// "a::b::c" but not "a::bc"); the longest matching directive wins.
class Filter {
public:
  // Syntax: comma-separated directives, each "level" or "target" or "target=level".
  // A bare target means trace for it; "off" silences. Malformed directives are ignored.
  static Filter parse(std::string_view text);
  static Filter all();  // everything passes

  bool enabled(std::string_view target, Level level) const;
  // The most verbose level any directive allows (0 when everything is off).
  int max_level() const { return max_level_; }

private:
  struct Directive {
    std::string target;
    int level;  // 0 = off
  };
  int default_level_ = static_cast<int>(Level::Error);
  std::vector<Directive> directives_;
  int max_level_ = static_cast<int>(Level::Error);
};

enum class ColorStyle { Auto, Always, Never };
ColorStyle parse_color_style(std::string_view text);

struct Record {
  Level level;
  std::string target;
  std::string message;
};

// Process set-up: the filter from MORVATH_LOG (default "error"), the colour style
// from MORVATH_LOG_STYLE, records to the standard error stream.
void init_from_env();
// Sends records to this file instead of the standard error stream. Creates or
// empties it; on failure returns the system's error text and changes nothing.
std::optional<std::string> log_to_file(const std::string& path);
void set_filter(Filter filter);

bool enabled(std::string_view target, Level level);
void write(std::string_view target, Level level, std::string_view message);

template <class... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(target, level)) {
    write(target, level, fmt::format(format, std::forward<Args>(args)...));
  }
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Error, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Trace, target, format, std::forward<Args>(args)...);
}

// Collects every record that passes its filter while it lives, for tests. The
// filter it installs replaces the process filter until it is destroyed. Captures
// nest; records go to the innermost one and to no other output.
class Capture {
public:
  explicit Capture(std::string_view filter = "trace");
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Record> records() const;
  // True when a record has this target and level and its message contains `text`.
  bool contains(std::string_view target, Level level, std::string_view text) const;
  void clear();

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace base::log
