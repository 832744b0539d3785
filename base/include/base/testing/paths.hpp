#pragma once
// Where a test or benchmark finds the checkout, its own build folder and the
// shared fixtures. They are looked up when the program runs rather than written
// into its compile commands, so that a checkout in any folder compiles to the
// same objects and shares the compiler cache with every other checkout.
//
// The build folder is the nearest folder above the running program that holds
// CMakeCache.txt; that cache names the checkout (CMAKE_HOME_DIRECTORY) and the
// fixtures folder (OSTREL_FIXTURES_DIR). The programs therefore work from any
// working folder, under ctest or started by hand.
//
// The build files hand these paths to the code as macros such as
// OSTREL_FIXTURES_DIR or OSTREL_TEST_FOLDER, which expand to the calls below.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace base::testing {

namespace paths_detail {

struct Roots {
  std::filesystem::path build;
  std::filesystem::path source;
  std::filesystem::path fixtures;
};

// Not base::fatal: test programs that link no engine library use this too.
[[noreturn]] inline void give_up(const std::string& message) {
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// The value of `key` (written `key:TYPE=value`) in a CMakeCache.txt, or empty.
inline std::string cache_value(const std::filesystem::path& cache, std::string_view key) {
  std::ifstream in(cache);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
      const auto equals = line.find('=');
      if (equals != std::string::npos) return line.substr(equals + 1);
    }
  }
  return {};
}

inline Roots find_roots() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) give_up("cannot find the running program (/proc/self/exe): " + error.message());
  for (auto folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    const auto cache = folder / "CMakeCache.txt";
    if (std::filesystem::is_regular_file(cache)) {
      Roots roots{folder, cache_value(cache, "CMAKE_HOME_DIRECTORY"), cache_value(cache, "OSTREL_FIXTURES_DIR")};
      if (roots.source.empty()) give_up(cache.string() + " names no source folder (CMAKE_HOME_DIRECTORY)");
      if (roots.fixtures.empty()) roots.fixtures = roots.source.parent_path() / "shared" / "fixtures";
      return roots;
    }
    if (folder == folder.root_path()) break;
  }
  give_up(program.string() + " is not inside a build folder: no CMakeCache.txt in any folder above it");
}

inline const Roots& roots() {
  static const Roots found = find_roots();
  return found;
}

// `root` / `relative` as a string that lives as long as the program, so the
// result can stand wherever a string literal stood.
inline const char* joined(const std::filesystem::path& root, std::string_view relative) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> made;
  std::lock_guard lock(mutex);
  auto [slot, fresh] = made.try_emplace({root.string(), std::string(relative)});
  if (fresh) slot->second = relative.empty() ? root.string() : (root / relative).string();
  return slot->second.c_str();
}

}  // namespace paths_detail

// The checkout's root folder joined with `relative` (the root itself when empty).
inline const char* source_path(std::string_view relative) {
  return paths_detail::joined(paths_detail::roots().source, relative);
}

// The build folder joined with `relative` (the folder itself when empty).
inline const char* build_path(std::string_view relative) {
  return paths_detail::joined(paths_detail::roots().build, relative);
}

// The shared real-world fixtures (the folder holding real/).
inline const char* fixtures_dir() { return paths_detail::joined(paths_detail::roots().fixtures, ""); }

}  // namespace base::testing
