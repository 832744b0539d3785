#pragma once
// Comparing a rendered image with its committed golden PNG (every channel may
// differ by up to the tolerance). OSTREL_UPDATE_GOLDENS=1 writes them afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/testing/paths.hpp"
#include "support/png_file.hpp"

namespace render::gpu::testing {

inline constexpr int kGoldenTolerance = 3;

inline void expect_golden(const std::string& name, const PngImage& image) {
  const std::string path = std::string(OSTREL_RENDER_GPU_GOLDEN_DIR) + "/" + name + ".png";
  if (std::getenv("OSTREL_UPDATE_GOLDENS") != nullptr) {
    EXPECT_TRUE(write_png(path, image)) << path;
    return;
  }
  const std::optional<PngImage> golden = read_png(path);
  ASSERT_TRUE(golden) << "missing " << path << " (OSTREL_UPDATE_GOLDENS=1 writes it)";
  ASSERT_EQ(golden->width, image.width);
  ASSERT_EQ(golden->height, image.height);
  ASSERT_EQ(golden->rgba.size(), image.rgba.size());
  std::size_t off = 0;
  for (std::size_t i = 0; i < image.rgba.size(); ++i) {
    if (std::abs(int{image.rgba[i]} - int{golden->rgba[i]}) > kGoldenTolerance) ++off;
  }
  EXPECT_EQ(off, 0u) << name << ": channels beyond the tolerance";
}

}  // namespace render::gpu::testing
