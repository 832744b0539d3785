#pragma once
// Text compared with a golden file of the test's folder, golden/<name>.txt;
// with OSTREL_UPDATE_GOLDENS=1 the file is written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/testing/paths.hpp"

namespace kestrune::test {

inline std::filesystem::path golden_path(const std::string& name) {
  return std::filesystem::path(OSTREL_TEST_FOLDER) / "golden" / (name + ".txt");
}

inline void expect_golden(const std::string& name, const std::string& text) {
  const auto path = golden_path(name);
  if (const char* update = std::getenv("OSTREL_UPDATE_GOLDENS"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(text, expected.str()) << "golden " << name;
}

}  // namespace kestrune::test
