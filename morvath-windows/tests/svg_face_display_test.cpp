// The shipped SVG face played full screen on a private X server: the loading
// indicator while the face prepares, then the face, the swap to the full-size
// background, and a screenshot at a fixed time of day against a golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/display_harness.hpp"
#include "support/golden_picture.hpp"
#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kSvgFaceScreenWidth = 320;
constexpr int kSvgFaceScreenHeight = 240;
const std::string kFace = std::string(OSTREL_SOURCE_DIR) + "/faces/classic.svg";

class SvgFaceDisplayTest : public XvfbTest<kSvgFaceScreenWidth, kSvgFaceScreenHeight> {
protected:
  std::optional<ChildProcess> run(const std::string& program, const std::vector<std::string>& arguments) {
    return ChildProcess::start(program, arguments,
                               child_environment({{"MORVATH_LOG", "info,morvath_core::renderer::svg::loading=debug"},
                                                  {"TZ", "UTC"},
                                                  kNoLeakCheck}));
  }
  static bool wait_for_output(ChildProcess& process, const std::string& text) {
    // Generous bounds: on a loaded machine the software driver and the
    // rasteriser share two cores with other builds; the tests wait on the
    // condition, and the bound only ends a run that is stuck.
    return wait_until([&] { return process.output().find(text) != std::string::npos; }, 120s);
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
  EXPECT_EQ(window->width, static_cast<unsigned>(kSvgFaceScreenWidth));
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
        if (shot)
          matched = matches_golden(*shot, std::string(OSTREL_TEST_DATA_DIR) + "/data/svg_face_10_08_37.png", 12);
        return static_cast<bool>(matched);
      },
      30s);
  EXPECT_TRUE(matched);
  end_with_key(*process);
}

TEST_F(SvgFaceDisplayTest, AFaceOfTwentyThousandElementsIsRefusedInLittleMemoryNamingIt) {
  // About 1.5 MB: each element a hand with a group of its own.
  const std::filesystem::path face = config_home_ / "many.svg";
  {
    std::ofstream out(face);
    out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300" viewBox="0 0 300 300"><morvath>)";
    for (int i = 0; i < 20000; ++i) out << "<element id=\"h" << i << "\" type=\"rotate\" angle=\"minute * 6\"/>";
    out << "</morvath>";
    for (int i = 0; i < 20000; ++i)
      out << "<g id=\"h" << i << "\"><rect x=\"149\" y=\"20\" width=\"2\" height=\"130\"/></g>";
    out << "</svg>";
  }
  auto process = run(OSTREL_EXECUTABLE, {face.string()});
  ASSERT_TRUE(process.has_value());
  auto status = process->wait(120s);
  ASSERT_TRUE(status.has_value()) << process->output();
  // The face is refused by its element count, before anything of it is
  // built: the message says so, and the memory bound below tells a refusal
  // from playing twenty thousand elements (how long the run takes is the
  // machine's load as much as the program's).
  EXPECT_NE(process->output().find(face.string() + ": The face has 20000 clock elements; at most 512 are played"),
            std::string::npos)
      << process->output();
  ASSERT_TRUE(process->peak_kib().has_value());
  EXPECT_LT(*process->peak_kib(), 300 * 1024) << "peak resident size in KiB";
}

}  // namespace
}  // namespace morvath::testing
