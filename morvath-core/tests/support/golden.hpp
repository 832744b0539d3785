#pragma once
// Test files and golden pictures. Names are relative to the library's tests
// folder ("svg/data/face.svg"). Rasterised images are compared with reference
// PNGs; with OSTREL_UPDATE_GOLDENS=1 in the environment the references are
// written instead (check them by eye before keeping them).
#include <gtest/gtest.h>

#include <string>

#include "support/renderer_error_printer.hpp"
#include "morvath/svg/image.hpp"

namespace morvath::svg::testing {

std::string data_path(std::string_view name);
std::string read_file(std::string_view name);
// A file of the source tree, such as "faces/classic.svg".
std::string read_source_file(std::string_view path);

// Every channel of every pixel within `tolerance` of the reference.
::testing::AssertionResult matches_golden(const Image& image, std::string_view name, int tolerance = 8);

}  // namespace morvath::svg::testing
