/*
 * Finds and reads the shared fixture files for tests, reporting a missing file or folder as a
 * failure of the running test while still returning a usable, empty result.
 */
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include "base/testing/paths.hpp"

namespace swf::testing {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path real_fixtures_root() { return std::filesystem::path(OSTREL_FIXTURES_DIR) / "real"; }

std::vector<std::filesystem::path> real_fixture_files(std::initializer_list<std::string_view> extensions) {
  const std::filesystem::path root = real_fixtures_root();
  EXPECT_TRUE(std::filesystem::is_directory(root)) << root;
  std::vector<std::filesystem::path> files;
  // EXPECT_TRUE records the failure but does not return, and the directory iterator would throw on
  // a missing folder.
  if (!std::filesystem::is_directory(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // The extension includes its dot and is compared exactly, so ".SWF" does not match ".swf".
    const std::string extension = entry.path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace swf::testing
