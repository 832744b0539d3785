#pragma once
// Death-test helper for base::fatal: the statement must end the process with
// exactly this message.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace base::testing {

// A regular expression that matches `text` literally.
inline std::string literal_regex(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace base::testing

#define OSTREL_EXPECT_FATAL(statement, message) \
  EXPECT_DEATH(statement, ::base::testing::literal_regex(std::string("fatal: ") + (message)))
