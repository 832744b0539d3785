/*
 * Decides which records pass and carries them to a capture or to a spdlog sink. One process-wide
 * logger holds the filter, the sink and the stack of captures behind a shared mutex, plus an
 * atomic copy of the active filter's most verbose level for a quick refusal without the lock. The
 * logging templates ask enabled first and call write only on a yes; write adds the thread's span
 * names, then picks the innermost capture or, without one, the sink. Set-up is optional: until it
 * runs, errors alone pass and the first record creates a standard error sink.
 */
#include "base/log.hpp"
#include "base/log_span.hpp"

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace base::log {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: tolower is undefined for negative values, which non-ASCII
  // bytes can be as plain char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// 0 for "off", otherwise the level's number.
std::optional<int> parse_level_number(std::string_view text) {
  if (lower(trim(text)) == "off") return 0;
  if (auto level = parse_level(text)) return static_cast<int>(*level);
  return std::nullopt;
}

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::Error: return spdlog::level::err;
    case Level::Warn: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Debug: return spdlog::level::debug;
    case Level::Trace: return spdlog::level::trace;
  }
  return spdlog::level::err;
}

// A sink over a file the logger opened itself, so that an unusable path is
// reported with the system's error text (and no folders are made for it).
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
  // Takes ownership of an open, non-null file; the destructor closes it once the last pointer to
  // the sink is gone.
  explicit FileSink(std::FILE* file) : file_(file) {}
  ~FileSink() override { std::fclose(file_); }

protected:
  // The base class calls this with its own mutex held, so lines from different threads do not mix.
  void sink_it_(const spdlog::details::log_msg& record) override {
    spdlog::memory_buf_t line;
    formatter_->format(record, line);
    std::fwrite(line.data(), 1, line.size(), file_);
    // Records are few; flushing each keeps the file whole if the process dies.
    std::fflush(file_);
  }
  void flush_() override { std::fflush(file_); }

private:
  std::FILE* file_;
};

constexpr const char* kPattern = "[%Y-%m-%dT%H:%M:%S.%eZ %^%-5l%$ %n] %v";

}  // namespace

// Shared by the Capture, the logger's stack and any write in progress, so a record still being
// delivered stays valid if the Capture is destroyed meanwhile. The mutex here guards the records;
// the filter is set before the state is published.
struct Capture::State {
  Filter filter;
  mutable std::mutex mutex;
  std::vector<Record> records;
};

namespace {

// The mutex guards the filter, sink and captures. Only max_level is read without it, so whoever
// changes the filter or the captures must refresh it before unlocking.
struct Logger {
  std::shared_mutex mutex;
  Filter filter = Filter::parse("error");
  spdlog::sink_ptr sink;
  std::vector<std::shared_ptr<Capture::State>> captures;
  std::atomic<int> max_level{static_cast<int>(Level::Error)};

  // Callers hold the mutex exclusively.
  void refresh_max_level() {
    const Filter& active = captures.empty() ? filter : captures.back()->filter;
    max_level.store(active.max_level(), std::memory_order_relaxed);
  }
};

Logger& logger() {
  static Logger instance;
  return instance;
}

spdlog::sink_ptr make_stderr_sink(ColorStyle style) {
  auto mode = style == ColorStyle::Always  ? spdlog::color_mode::always
              : style == ColorStyle::Never ? spdlog::color_mode::never
                                           : spdlog::color_mode::automatic;
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode);
  sink->set_pattern(kPattern);
  // Lets everything through at the sink, since the Filter has already decided.
  sink->set_level(spdlog::level::trace);
  return sink;
}

}  // namespace

std::optional<Level> parse_level(std::string_view text) {
  std::string word = lower(trim(text));
  if (word == "error") return Level::Error;
  if (word == "warn") return Level::Warn;
  if (word == "info") return Level::Info;
  if (word == "debug") return Level::Debug;
  if (word == "trace") return Level::Trace;
  return std::nullopt;
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "ERROR";
}

// For example, "warn,a::b=debug,c" gives default 2 and directives a::b at 4 and c at 5, with a
// maximum of 5. Of several plain levels the last one counts; of several directives for one target
// the first does, because the sort is stable.
Filter Filter::parse(std::string_view text) {
  Filter filter;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string_view part = trim(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // After the last part, start moves past the end to stop the loop. Empty text yields one empty
    // part, which is skipped, so the default stays at error.
    start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    if (part.empty()) continue;
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      if (auto level = parse_level_number(part)) {
        filter.default_level_ = *level;
      } else {
        filter.directives_.push_back({std::string(part), static_cast<int>(Level::Trace)});
      }
      continue;
    }
    std::string_view target = trim(part.substr(0, equals));
    auto level = parse_level_number(part.substr(equals + 1));
    // Drops parts such as "=debug" or "a=loud" without touching the rest.
    if (target.empty() || !level) continue;
    filter.directives_.push_back({std::string(target), *level});
  }
  // Longest target first, so the first match is the most specific one.
  std::stable_sort(filter.directives_.begin(), filter.directives_.end(),
                   [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  filter.max_level_ = filter.default_level_;
  // An upper bound over all targets: "error,a=trace" gives 5, so a debug record for another target
  // passes the quick test and is refused by the full one.
  for (const auto& directive : filter.directives_) filter.max_level_ = std::max(filter.max_level_, directive.level);
  return filter;
}

Filter Filter::all() { return parse("trace"); }

bool Filter::enabled(std::string_view target, Level level) const {
  int wanted = static_cast<int>(level);
  for (const auto& directive : directives_) {
    std::string_view prefix = directive.target;
    if (target.size() < prefix.size() || target.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = target.substr(prefix.size());
    // The first match settles it, even when stricter than the default: under "trace,a=error", info
    // for "a::x" fails as 3 <= 1 is false. Off is 0, below every level.
    if (rest.empty() || rest.starts_with("::")) return wanted <= directive.level;
  }
  return wanted <= default_level_;
}

ColorStyle parse_color_style(std::string_view text) {
  std::string word = lower(trim(text));
  if (word == "always") return ColorStyle::Always;
  if (word == "never") return ColorStyle::Never;
  return ColorStyle::Auto;
}

// Replaces the current sink, so log_to_file must come after this call, or records return to
// standard error.
void init_from_env() {
  const char* filter_text = std::getenv("MORVATH_LOG");
  const char* style_text = std::getenv("MORVATH_LOG_STYLE");
  Logger& state = logger();
  std::unique_lock lock(state.mutex);
  state.filter = Filter::parse(filter_text ? filter_text : "error");
  state.sink = make_stderr_sink(parse_color_style(style_text ? style_text : "auto"));
  state.refresh_max_level();
}

std::optional<std::string> log_to_file(const std::string& path) {
  // Opened before the lock is taken and before any state changes, so a failure leaves the current
  // sink in use.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::string(std::strerror(errno));
  spdlog::sink_ptr sink = std::make_shared<FileSink>(file);
  sink->set_pattern(kPattern);
  sink->set_level(spdlog::level::trace);
  Logger& state = logger();
  std::unique_lock lock(state.mutex);
  state.sink = std::move(sink);
  return std::nullopt;
}

void set_filter(Filter filter) {
  Logger& state = logger();
  std::unique_lock lock(state.mutex);
  state.filter = std::move(filter);
  state.refresh_max_level();
}

bool enabled(std::string_view target, Level level) {
  Logger& state = logger();
  // The common refusal costs one atomic load: with a maximum of 1, debug (4) stops here. Relaxed
  // order suffices because the value guards no other data; a filter change may just be noticed
  // slightly late.
  if (static_cast<int>(level) > state.max_level.load(std::memory_order_relaxed)) return false;
  std::shared_lock lock(state.mutex);
  const Filter& active = state.captures.empty() ? state.filter : state.captures.back()->filter;
  return active.enabled(target, level);
}

namespace {

// The spans entered on this thread, innermost last.
thread_local std::vector<std::string_view> open_spans;

std::string joined_spans() {
  std::string text;
  for (std::string_view name : open_spans) {
    if (!text.empty()) text += ':';
    text += name;
  }
  return text;
}

}  // namespace

// The answer is kept in entered_, so the destructor pops exactly when this pushed, even if the
// filter changes in between.
Span::Span(std::string_view target, Level level, std::string_view name) : entered_(enabled(target, level)) {
  if (entered_) open_spans.push_back(name);
}

Span::~Span() {
  // Removes the last name, so spans must end in reverse order on the thread that opened them, as
  // scoped variables do.
  if (entered_) open_spans.pop_back();
}

// Does not consult the filter; callers test enabled first.
void write(std::string_view target, Level level, std::string_view message) {
  std::string with_spans;
  if (!open_spans.empty()) {
    with_spans = joined_spans() + ": ";
    with_spans += message;
    // The view now points into with_spans, which therefore has to live until the record is
    // delivered.
    message = with_spans;
  }
  Logger& state = logger();
  std::shared_ptr<Capture::State> capture;
  spdlog::sink_ptr sink;
  {
    // The lock covers only copying the pointer. Output happens after it is released, so a slow
    // sink does not hold up filter changes.
    std::shared_lock lock(state.mutex);
    if (!state.captures.empty()) {
      capture = state.captures.back();
    } else {
      sink = state.sink;
    }
  }
  if (capture) {
    std::lock_guard guard(capture->mutex);
    capture->records.push_back({level, std::string(target), std::string(message)});
    return;
  }
  if (!sink) {
    // Nobody set the logger up (a tool or a test): write to standard error.
    std::unique_lock lock(state.mutex);
    // Checked again because another thread may have installed a sink between the two locks.
    if (!state.sink) state.sink = make_stderr_sink(ColorStyle::Auto);
    sink = state.sink;
  }
  spdlog::details::log_msg record(spdlog::string_view_t(target.data(), target.size()), to_spdlog(level),
                                  spdlog::string_view_t(message.data(), message.size()));
  sink->log(record);
  // Lower numbers are more severe, so this flushes errors and warnings at once.
  if (level <= Level::Warn) sink->flush();
}

Capture::Capture(std::string_view filter) : state_(std::make_shared<State>()) {
  state_->filter = Filter::parse(filter);
  Logger& state = logger();
  std::unique_lock lock(state.mutex);
  // From here the new filter alone decides, and outer captures receive nothing until this one
  // ends.
  state.captures.push_back(state_);
  state.refresh_max_level();
}

Capture::~Capture() {
  Logger& state = logger();
  std::unique_lock lock(state.mutex);
  // Removes this state by identity rather than popping the last, so captures may end in any order.
  std::erase(state.captures, state_);
  state.refresh_max_level();
}

std::vector<Record> Capture::records() const {
  std::lock_guard guard(state_->mutex);
  return state_->records;
}

bool Capture::contains(std::string_view target, Level level, std::string_view text) const {
  std::lock_guard guard(state_->mutex);
  return std::any_of(state_->records.begin(), state_->records.end(), [&](const Record& record) {
    // The target must be equal, with no module prefix matching, while the searched message
    // includes any span names.
    return record.target == target && record.level == level && record.message.find(text) != std::string::npos;
  });
}

void Capture::clear() {
  std::lock_guard guard(state_->mutex);
  state_->records.clear();
}

}  // namespace base::log
