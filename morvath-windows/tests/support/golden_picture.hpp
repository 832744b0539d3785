#pragma once
// Comparing what a window shows with a reference PNG.
#include <gtest/gtest.h>

#include <string>

#include "display_harness.hpp"

namespace morvath::testing {

// Every channel of every pixel within `tolerance` of the reference PNG at
// `path`; with OSTREL_UPDATE_GOLDENS=1 the reference is written instead.
::testing::AssertionResult matches_golden(const Image& image, const std::string& path, int tolerance);

}  // namespace morvath::testing
