// The shipped SVG face played full screen on a private X server: the loading
// indicator while the face prepares, then the face, the swap to the full-size
// background, and a screenshot at a fixed time of day against a golden picture.
#include <gtest/gtest.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/display_harness.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
const std::string kFace = OSTREL_SOURCE_DIR "/faces/classic.svg";

// Every channel of every pixel within `tolerance` of the reference PNG in
// tests/data; with OSTREL_UPDATE_GOLDENS=1 the reference is written instead.
::testing::AssertionResult matches_golden(const Image& image, const std::string& name, int tolerance) {
  const std::string path = OSTREL_TEST_DATA_DIR "/data/" + name;
  if (const char* update = std::getenv("OSTREL_UPDATE_GOLDENS"); update != nullptr && std::string(update) == "1") {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(image.width),
                                                          static_cast<int>(image.height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (unsigned y = 0; y < image.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (unsigned x = 0; x < image.width; ++x) {
        auto p = image.at(x, y);
        row[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
      }
    }
    cairo_surface_mark_dirty(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
  struct Release {
    cairo_surface_t* surface;
    ~Release() { cairo_surface_destroy(surface); }
  } release{golden};
  if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS) return ::testing::AssertionFailure() << "cannot read " << path;
  const int width = cairo_image_surface_get_width(golden);
  const int height = cairo_image_surface_get_height(golden);
  if (static_cast<unsigned>(width) != image.width || static_cast<unsigned>(height) != image.height) {
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << ", reference " << width
                                         << "x" << height;
  }
  const unsigned char* data = cairo_image_surface_get_data(golden);
  const int stride = cairo_image_surface_get_stride(golden);
  std::size_t different = 0;
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const int expected[3] = {static_cast<int>((row[x] >> 16) & 0xFF), static_cast<int>((row[x] >> 8) & 0xFF),
                               static_cast<int>(row[x] & 0xFF)};
      auto actual = image.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
      bool off = false;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int{actual[c]} - expected[c]);
        worst = std::max(worst, d);
        off = off || d > tolerance;
      }
      different += off ? 1 : 0;
    }
  }
  if (different > 0) {
    return ::testing::AssertionFailure() << different << " pixels differ from " << path << " (worst " << worst << ")";
  }
  return ::testing::AssertionSuccess();
}

class SvgFaceDisplayTest : public XvfbTest<kScreenWidth, kScreenHeight> {
protected:
  std::optional<ChildProcess> run(const std::string& program, const std::vector<std::string>& arguments) {
    return ChildProcess::start(program, arguments,
                               {{"DISPLAY", x().display_name()},
                                {"MORVATH_LOG", "info,morvath_core::renderer::svg::loading=debug"},
                                {"MORVATH_LOG_STYLE", "never"},
                                {"XDG_CONFIG_HOME", config_home_.string()},
                                {"TZ", "UTC"},
                                // The software Vulkan driver is unloaded at exit and leaves
                                // allocations no module can be named for; the unit tests,
                                // which keep it loaded, check the leaks of our own code.
                                {"ASAN_OPTIONS", "detect_leaks=0"}});
  }
  static bool wait_for_output(ChildProcess& process, const std::string& text) {
    // Generous bounds: on a loaded machine the software driver and the
    // rasteriser share two cores with other builds; the tests wait on the
    // condition, and the bound only ends a run that is stuck.
    return wait_until([&] { return process.output().find(text) != std::string::npos; }, 120s);
  }
  void end_with_key(ChildProcess& process) {
    ASSERT_TRUE(x().xdotool({"key", "a"}));
    auto status = process.wait(60s);
    ASSERT_TRUE(status.has_value()) << process.output();
    EXPECT_EQ(*status, 0) << process.output();
  }

};


TEST_F(SvgFaceDisplayTest, FaceFileShowsTheLoadingIndicatorThenTheFaceAndSwapsToFullSize) {
  auto process = run(OSTREL_EXECUTABLE, {kFace});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "Full size background ready")) << process->output();
  const std::string out = process->output();
  const auto indicator = out.find("Loading indicator frame presented");
  const auto first = out.find("First frame rendered");
  const auto swap = out.find("Full size background ready");
  ASSERT_NE(indicator, std::string::npos) << out;
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_LT(indicator, first) << out;
  EXPECT_LT(first, swap) << out;
  EXPECT_NE(out.find("Found 5 clock elements in metadata"), std::string::npos) << out;

  std::optional<WindowInfo> window;
  ASSERT_TRUE(wait_until([&] { return (window = find_window(x().display(), "Morvath")).has_value(); }, 60s)) << out;
  EXPECT_EQ(window->width, static_cast<unsigned>(kScreenWidth));
  end_with_key(*process);
  EXPECT_NE(process->output().find("Exiting: key pressed"), std::string::npos) << process->output();
}

TEST_F(SvgFaceDisplayTest, FaceAtAFixedTimeMatchesItsGolden) {
  // 10:08:37 in UTC, and TZ=UTC: the host's clock shows that time all the run.
  auto process = run(OSTREL_FIXED_CLOCK_HOST, {kFace, std::to_string(10 * 3600 + 8 * 60 + 37)});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "Full size background ready")) << process->output();
  std::optional<WindowInfo> window;
  ASSERT_TRUE(wait_until([&] { return (window = find_window(x().display(), "Morvath")).has_value(); }, 60s))
      << process->output();
  // The frame that swapped the background in is presented after the log line,
  // as soon as the machine gets to it: the screen is read until it shows it.
  ::testing::AssertionResult matched = ::testing::AssertionFailure() << "no screenshot";
  wait_until(
      [&] {
        auto shot = capture_window(x().display(), window->id);
        if (shot) matched = matches_golden(*shot, "svg_face_10_08_37.png", 12);
        return static_cast<bool>(matched);
      },
      30s);
  EXPECT_TRUE(matched);
  end_with_key(*process);
}

TEST_F(SvgFaceDisplayTest, AFaceOfTwentyThousandElementsIsRefusedQuicklyInLittleMemoryNamingIt) {
  // About 1.5 MB: each element a hand with a group of its own.
  const std::filesystem::path face = config_home_ / "many.svg";
  {
    std::ofstream out(face);
    out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300" viewBox="0 0 300 300"><morvath>)";
    for (int i = 0; i < 20000; ++i) out << "<element id=\"h" << i << "\" type=\"rotate\" angle=\"minute * 6\"/>";
    out << "</morvath>";
    for (int i = 0; i < 20000; ++i) out << "<g id=\"h" << i << "\"><rect x=\"149\" y=\"20\" width=\"2\" height=\"130\"/></g>";
    out << "</svg>";
  }
  const auto started = std::chrono::steady_clock::now();
  auto process = run(OSTREL_EXECUTABLE, {face.string()});
  ASSERT_TRUE(process.has_value());
  auto status = process->wait(60s);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_LT(took, 5s) << process->output();
  EXPECT_NE(process->output().find(face.string() + ": The face has 20000 clock elements; at most 512 are played"),
            std::string::npos)
      << process->output();
  ASSERT_TRUE(process->peak_kib().has_value());
  EXPECT_LT(*process->peak_kib(), 300 * 1024) << "peak resident size in KiB";
}

}  // namespace
}  // namespace morvath::testing
