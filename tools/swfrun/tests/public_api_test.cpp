// The built-in library's public classes and constants, checked by a movie
// against the lists under tests/as3/public_api/: classes/<package>.txt (one
// qualified class name a line) and constants/<package>.txt (one
// "pkg.Class.NAME<TAB>value" a line, strings quoted). Every file of both
// folders is read, so a package's list joins by being added there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/testing/paths.hpp"
#include "tool_support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

// Checks the class and constant lists twice: first their own form in C++, then their content by
// running PublicApi.swf under swfrun. The list folders are read into one sorted set of lines each,
// with every malformed, misplaced or repeated entry noted as a fault. The lines are then written
// beside a copy of the movie in a per-process temporary folder, so the copy and both lists must be
// in place before the tool starts. The movie's output is split into its counts and anything else,
// and the counts must equal the numbers of lines written.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a CRLF ending on the line, where it would become part
    // of a class name or value. Empty lines are kept here so that an index still gives the line
    // number in the file.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The non-empty lines of every .txt file of a folder, files in name order.
struct Listed {
  std::vector<std::string> lines;
  std::vector<std::string> faults;  // "file:line: what is wrong"
};

Listed read_folder(const fs::path& folder, bool constants) {
  Listed listed;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting keeps the written lists and the fault
  // messages the same from run to run.
  std::sort(files.begin(), files.end());
  // Shared by all files of the folder, so a name repeated in another file is found too.
  std::set<std::string> seen;
  for (const auto& file : files) {
    const std::string package = file.stem().string();
    const auto lines = split_lines(read_text(file));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.empty()) continue;
      const std::string where = file.filename().string() + ":" + std::to_string(i + 1) + ": ";
      const std::size_t tab = line.find('\t');
      // Without a tab, substr(0, npos) gives the whole line, so the package and duplicate checks
      // below still run on it.
      const std::string name = constants ? line.substr(0, tab) : line;
      // A tab at the very end counts as no value; an empty string has to be written as a pair of
      // quotes.
      if (constants && (tab == std::string::npos || tab + 1 == line.size())) {
        listed.faults.push_back(where + "no value after a tab");
      } else if (!constants && tab != std::string::npos) {
        listed.faults.push_back(where + "a class name holds a tab");
      }
      // Each file lists its own package's names (a class of flash.display.x
      // goes in flash.display.x.txt).
      const std::size_t class_dot = constants ? name.rfind('.', name.rfind('.') - 1) : name.rfind('.');
      if (class_dot == std::string::npos || name.substr(0, class_dot) != package) {
        listed.faults.push_back(where + name + " is not of package " + package);
      }
      if (!seen.insert(name).second) listed.faults.push_back(where + name + " is listed twice");
      listed.lines.push_back(line);
    }
  }
  return listed;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

class PublicApi : public ::testing::Test {
protected:
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_ = fs::temp_directory_path() / ("ostrel_public_api_" + std::to_string(::getpid()));
};

TEST_F(PublicApi, EveryListedClassResolvesAndConstructsAndEveryConstantHoldsItsValue) {
  const fs::path data = OSTREL_SWFRUN_PUBLIC_API_DATA;
  const Listed classes = read_folder(data / "classes", false);
  const Listed constants = read_folder(data / "constants", true);
  EXPECT_EQ(classes.faults, std::vector<std::string>{});
  EXPECT_EQ(constants.faults, std::vector<std::string>{});
  ASSERT_FALSE(classes.lines.empty());
  ASSERT_FALSE(constants.lines.empty());

  fs::create_directories(folder_);
  fs::copy_file(fs::path(OSTREL_SWFRUN_PUBLIC_API_MOVIES) / "PublicApi.swf", folder_ / "PublicApi.swf");
  // The temporary stream closes at the end of the statement, so the list is fully on disk before
  // the tool runs.
  std::ofstream(folder_ / "classes.txt", std::ios::binary) << joined(classes.lines);
  std::ofstream(folder_ / "constants.txt", std::ios::binary) << joined(constants.lines);
  const auto run = tool_support::run_tool(OSTREL_SWFRUN_PATH, "--frames 10 '" + (folder_ / "PublicApi.swf").string() + "'");
  ASSERT_EQ(run.status, 0) << run.out;

  // The movie prints one line per fault, then its counts.
  std::vector<std::string> faults;
  // -1 marks a count that was never printed, so a movie that stops early fails the comparisons
  // below.
  int resolved = -1, constructed = -1, refused = -1, interfaces = -1, checked = -1;
  for (const auto& line : split_lines(run.out)) {
    if (std::sscanf(line.c_str(), "resolved %d", &resolved) == 1) continue;
    // All three numbers must be read; a line that matches only in part falls through to the
    // faults.
    if (std::sscanf(line.c_str(), "constructed %d, refused %d, interfaces %d", &constructed, &refused, &interfaces) ==
        3) {
      continue;
    }
    if (std::sscanf(line.c_str(), "constants %d", &checked) == 1) continue;
    faults.push_back(line);
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(resolved, static_cast<int>(classes.lines.size()));
  // Each resolved class must end in exactly one of three outcomes, for example 10 resolved as 7
  // constructed, 2 refused and 1 interface.
  EXPECT_EQ(constructed + refused + interfaces, resolved);
  EXPECT_EQ(checked, static_cast<int>(constants.lines.size()));
}

}  // namespace
