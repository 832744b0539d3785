// Runs the built tool: its test movies against golden command lists and
// pictures on the software Vulkan driver (validation layers on), the real
// movies' first frames, and input it must refuse. Set OSTREL_UPDATE_GOLDENS=1
// to write the goldens afresh.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_file.hpp"
#include "tool_support/run_tool.hpp"
#include "base/testing/paths.hpp"

namespace {

namespace fs = std::filesystem;

// Every channel of every pixel may differ from the golden by this much.
constexpr int kTolerance = 3;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

tool_support::ToolRun swfrender(const std::string& args, bool with_errors = false) {
  return tool_support::run_tool(OSTREL_SWFRENDER_PATH, args, with_errors);
}

bool updating() {
  const char* update = std::getenv("OSTREL_UPDATE_GOLDENS");
  return update && std::string(update) == "1";
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both pictures of one size, no channel further apart than the tolerance.
void expect_within_tolerance(const fs::path& made, const fs::path& wanted) {
  const auto got = render::gpu::testing::read_png(made.string());
  const auto want = render::gpu::testing::read_png(wanted.string());
  ASSERT_TRUE(got) << made;
  ASSERT_TRUE(want) << "missing " << wanted;
  ASSERT_EQ(got->width, want->width);
  ASSERT_EQ(got->height, want->height);
  std::size_t off = 0;
  for (std::size_t i = 0; i < got->rgba.size(); ++i)
    off += std::abs(int{got->rgba[i]} - int{want->rgba[i]}) > kTolerance;
  EXPECT_EQ(off, 0u) << made << " differs from " << wanted << " in " << off << " channels";
}

// Red, green and blue of the picture's pixel (x, y).
std::array<int, 3> rgb_at(const render::gpu::testing::PngImage& picture, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * picture.width + x) * 4;
  return {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]};
}

void expect_same_picture(const fs::path& made, const fs::path& golden) {
  if (updating()) {
    fs::copy_file(made, golden, fs::copy_options::overwrite_existing);
    return;
  }
  expect_within_tolerance(made, golden);
}

class TestMovieTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TestMovieTest, ItsCommandListAndPicturesMatchTheGoldens) {
  const std::string name = GetParam();
  const fs::path movie = fs::path(OSTREL_SWFRENDER_MOVIES) / (name + ".swf");
  const fs::path golden = OSTREL_SWFRENDER_GOLDEN;
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);

  const auto listed = swfrender(quoted(movie) + " --frame 1");
  ASSERT_EQ(listed.status, 0);
  if (updating()) std::ofstream(golden / (name + ".txt"), std::ios::binary) << listed.out;
  EXPECT_EQ(listed.out, read_text(golden / (name + ".txt")));

  for (int samples : {1, 4}) {
    const std::string picture = name + "_s" + std::to_string(samples) + ".png";
    const fs::path made = fs::path(OSTREL_SWFRENDER_OUTPUT) / picture;
    const auto drawn = swfrender(
        quoted(movie) + " --frame 1 --samples " + std::to_string(samples) + " --out " + quoted(made), true);
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    // Also fails when the tool drew without the validation layers.
    EXPECT_EQ(drawn.out.find("validation"), std::string::npos) << drawn.out;
    expect_same_picture(made, golden / picture);
  }
}

// The test movies by name, as the build assembled them.
std::vector<std::string> test_movie_names() {
  std::vector<std::string> names;
  std::stringstream list(OSTREL_SWFRENDER_MOVIE_NAMES);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Movies, TestMovieTest, ::testing::ValuesIn(test_movie_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A glow and a drop shadow set by a clip's script give the command list and
// the picture of the same filters placed by the file.
TEST(ScriptFiltersTest, FiltersSetFromScriptDrawAsThosePlacedByTheFile) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path folder = OSTREL_SWFRENDER_SCRIPT_FILTERS;
  // Caches are refreshed, and listed, only when the frame is drawn.
  const fs::path placed_png = fs::path(OSTREL_SWFRENDER_OUTPUT) / "filters_placed.png";
  const fs::path scripted_png = fs::path(OSTREL_SWFRENDER_OUTPUT) / "filters_scripted.png";
  const auto placed = swfrender(quoted(folder / "placed.swf") + " --frame 1 --out " + quoted(placed_png));
  const auto scripted = swfrender(quoted(folder / "script.swf") + " --frame 1 --out " + quoted(scripted_png));
  ASSERT_EQ(placed.status, 0);
  ASSERT_EQ(scripted.status, 0);
  EXPECT_NE(placed.out.find("CacheEntry Bitmap#1 clear=rgba(0 0 0 0) filters=2"), std::string::npos) << placed.out;
  EXPECT_EQ(scripted.out, placed.out);
  expect_within_tolerance(scripted_png, placed_png);
}

// The fixture's star (a shape with a non-zero fill) drawn from script with
// lineStyle, beginFill and drawPath gives the same picture, within the
// tolerance; under even-odd, the default, the star's centre stays background.
TEST(DrawingApiTest, AScriptStarMatchesTheShapeOfTheFixture) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path out = OSTREL_SWFRENDER_OUTPUT;
  const fs::path star = OSTREL_SWFRENDER_STAR;
  const fs::path fixture = fs::path(OSTREL_FIXTURES_DIR) / "real/fill_winding_nonzero/fill_winding_nonzero.swf";
  const auto draw = [&](const fs::path& movie, const std::string& png) {
    const auto run = swfrender(quoted(movie) + " --frame 1 --out " + quoted(out / png));
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
  };
  const std::string placed = draw(fixture, "star_fixture.png");
  EXPECT_EQ(draw(star / "StarNonZero.swf", "star_nonzero.png"), placed);
  draw(star / "StarEvenOdd.swf", "star_evenodd.png");
  expect_within_tolerance(out / "star_nonzero.png", out / "star_fixture.png");

  const auto even_odd = render::gpu::testing::read_png((out / "star_evenodd.png").string());
  ASSERT_TRUE(even_odd);
  // The centre of the star, and a point inside its top point, in stage pixels.
  EXPECT_EQ(rgb_at(*even_odd, 278, 200), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(rgb_at(*even_odd, 277, 100), (std::array<int, 3>{249, 243, 140}));
}

// Every primitive of the drawing API, both windings, gradient fills, each
// cap and joint, drawn from script: the picture within the tolerance.
TEST(DrawingApiTest, EveryPrimitiveMatchesItsGoldenPicture) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path made = fs::path(OSTREL_SWFRENDER_OUTPUT) / "drawing_primitives_s4.png";
  const auto run = swfrender(quoted(fs::path(OSTREL_SWFRENDER_STAR) / "DrawingPrimitives.swf") +
                             " --frame 1 --samples 4 --out " + quoted(made));
  ASSERT_EQ(run.status, 0) << run.out;
  expect_same_picture(made, fs::path(OSTREL_SWFRENDER_GOLDEN) / "drawing_primitives_s4.png");
}

// Script bitmaps in a frame: a displacement filter's map shifts the left
// square's source 4 pixels to the left, so (10, 8) shows the red half and
// (13, 8) the blue; the right square shows its green bitmap fill. Without
// the map both pixels are blue; without the fill's texture the right
// square is background.
TEST(DrawingApiTest, ScriptBitmapsFillAndDisplaceInAFrame) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path made = fs::path(OSTREL_SWFRENDER_OUTPUT) / "bitmaps_on_stage.png";
  const auto run = swfrender(quoted(fs::path(OSTREL_SWFRENDER_STAR) / "BitmapsOnStage.swf") + " --frame 1 --out " +
                             quoted(made));
  ASSERT_EQ(run.status, 0) << run.out;
  const auto picture = render::gpu::testing::read_png(made.string());
  ASSERT_TRUE(picture);
  EXPECT_EQ(rgb_at(*picture, 10, 8), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb_at(*picture, 13, 8), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(rgb_at(*picture, 32, 8), (std::array<int, 3>{0, 255, 0}));
}

// A square through an inverting shader filter and a square blended by an
// adding shader over a blue one: the picture within the tolerance.
TEST(ShaderPicturesTest, AShaderFilterAndAShaderBlendMatchTheirGoldenPicture) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path made = fs::path(OSTREL_SWFRENDER_OUTPUT) / "shader_pictures.png";
  const auto run = swfrender(quoted(fs::path(OSTREL_SWFRENDER_SHADERS) / "ShaderPictures.swf") + " --frame 1 --out " +
                             quoted(made));
  ASSERT_EQ(run.status, 0) << run.out;
  expect_same_picture(made, fs::path(OSTREL_SWFRENDER_GOLDEN) / "shader_pictures.png");
}

// A Stage3D layer: a textured cube drawn with depth testing by the layer's
// context at (8, 8), under a red square of the display list.
TEST(Stage3DTest, ATexturedDepthTestedCubeUnderASpriteMatchesItsGoldenPicture) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path made = fs::path(OSTREL_SWFRENDER_OUTPUT) / "stage3d_cube_s1.png";
  const auto run = swfrender(quoted(fs::path(OSTREL_SWFRENDER_STAGE3D) / "Stage3DCube.swf") +
                             " --frame 1 --samples 1 --out " + quoted(made));
  ASSERT_EQ(run.status, 0) << run.out;
  // The layer's image first, then the sprite's square over it.
  const std::size_t layer = run.out.find("RenderStage3D");
  ASSERT_NE(layer, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("RenderShape", layer), std::string::npos) << run.out;
  expect_same_picture(made, fs::path(OSTREL_SWFRENDER_GOLDEN) / "stage3d_cube_s1.png");
}

// A clip with cacheAsBitmap is drawn into its cache texture and the texture
// into the frame, which the picture alone cannot tell from drawing it directly.
TEST(CachedMovieTest, TheCachedClipIsDrawnThroughItsTexture) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path movie = fs::path(OSTREL_SWFRENDER_MOVIES) / "cached.swf";
  const auto drawn = swfrender(quoted(movie) + " --frame 1 --out " +
                               quoted(fs::path(OSTREL_SWFRENDER_OUTPUT) / "cached.png"));
  ASSERT_EQ(drawn.status, 0);
  EXPECT_NE(drawn.out.find("CacheEntry Bitmap#1"), std::string::npos) << drawn.out;
  EXPECT_NE(drawn.out.find("RenderBitmap Bitmap#1"), std::string::npos) << drawn.out;
}

// The movie stops on frame 1 (red); frame 3 (blue) is reached by --goto only,
// after the first frame or after --frame.
TEST(GotoTest, AMovieThatStopsEarlyReachesTheFrameByGoto) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path movie = fs::path(OSTREL_SWFRENDER_MOVIES) / "stops.swf";
  struct Case {
    const char* args;
    std::array<int, 3> centre;
  };
  const Case cases[] = {
      {"--frame 3", {255, 0, 0}},
      {"--goto 3", {0, 0, 255}},
      {"--frame 2 --goto 3", {0, 0, 255}},
      {"--goto 1", {255, 0, 0}},
  };
  for (const Case& c : cases) {
    const fs::path out = fs::path(OSTREL_SWFRENDER_OUTPUT) / "stops_goto.png";
    const auto run = swfrender(quoted(movie) + " " + c.args + " --out " + quoted(out), true);
    ASSERT_EQ(run.status, 0) << c.args << "\n" << run.out;
    const auto picture = render::gpu::testing::read_png(out.string());
    ASSERT_TRUE(picture) << c.args;
    const std::size_t i = (std::size_t{20} * picture->width + 20) * 4;
    EXPECT_EQ((std::array<int, 3>{picture->rgba[i], picture->rgba[i + 1], picture->rgba[i + 2]}), c.centre) << c.args;
  }
}

// Without a runtime directory (as under a service or a bare terminal) no
// library that the GPU pulls in tells the console that it is missing.
TEST(ConsoleTest, AMissingRuntimeDirectoryIsNotReported) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path movie = fs::path(OSTREL_SWFRENDER_MOVIES) / "solid.swf";
  const char* kept = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = kept ? kept : "";
  ASSERT_EQ(unsetenv("XDG_RUNTIME_DIR"), 0);
  const auto drawn = swfrender(
      quoted(movie) + " --frame 1 --out " + quoted(fs::path(OSTREL_SWFRENDER_OUTPUT) / "console.png"), true);
  if (kept) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  EXPECT_EQ(drawn.status, 0);
  EXPECT_EQ(drawn.out.find("XDG_RUNTIME_DIR"), std::string::npos) << drawn.out;
}

// Without the validation layers (the loader finds none on an empty layer
// path) the tool says so, which the silent-run checks above look for.
TEST(ValidationTest, DrawingWithoutTheLayersIsSaid) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path movie = fs::path(OSTREL_SWFRENDER_MOVIES) / "solid.swf";
  ASSERT_EQ(setenv("VK_LAYER_PATH", "/nonexistent", 1), 0);
  const auto drawn = swfrender(
      quoted(movie) + " --frame 1 --out " + quoted(fs::path(OSTREL_SWFRENDER_OUTPUT) / "unvalidated.png"), true);
  unsetenv("VK_LAYER_PATH");
  EXPECT_EQ(drawn.status, 0);
  EXPECT_NE(drawn.out.find("drawn without the GPU's validation layers"), std::string::npos) << drawn.out;
}

// The clock face's text fields on 14 March at noon UTC: "14" and "MAR" in
// the date windows and "OSTREL" under 12, drawn with the face's own font.
TEST(ClockFaceTest, TheDateWindowsAndTheNameMatchThePicture) {
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path made = fs::path(OSTREL_SWFRENDER_OUTPUT) / "clock_face_14_march.png";
  const auto drawn = swfrender(
      quoted(OSTREL_CLOCK_FACE_SWF) + " --frame 3 --now 1773489600000 --tz +0000 --out " + quoted(made), true);
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  EXPECT_EQ(drawn.out.find("validation"), std::string::npos) << drawn.out;
  expect_same_picture(made, fs::path(OSTREL_SWFRENDER_GOLDEN) / "clock_face_14_march.png");
}

// Fields made by the movies' document classes in their first frame: the
// inner movie's "Main inner2." field at (50, 100) and the field of "as3"
// at the origin over its timeline's shapes and bitmaps. Both ask for the
// device serif face, which the headless player has none of, so the pictures
// show each field's box (its clip) and no glyphs.
TEST(RealMovieTest, FieldsMadeByScriptMatchTheirGoldens) {
  struct Case {
    const char* movie;
    const char* golden;
    const char* size;
  };
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path golden = OSTREL_SWFRENDER_GOLDEN;
  for (const Case c : {Case{"debug_inner/inner2.swf", "real_inner2", "400x300"},
                       Case{"as3/as3.swf", "real_as3", "275x200"}}) {
    const fs::path movie = fs::path(OSTREL_FIXTURES_DIR) / "real" / c.movie;
    ASSERT_TRUE(fs::exists(movie)) << "missing fixture " << movie;
    const std::string name = c.golden;
    const auto listed = swfrender(quoted(movie) + " --frame 1");
    ASSERT_EQ(listed.status, 0) << c.movie;
    if (updating()) std::ofstream(golden / (name + ".txt"), std::ios::binary) << listed.out;
    EXPECT_EQ(listed.out, read_text(golden / (name + ".txt"))) << c.movie;

    const fs::path made = fs::path(OSTREL_SWFRENDER_OUTPUT) / (name + ".png");
    const auto drawn = swfrender(quoted(movie) + " --frame 1 --size " + c.size + " --out " + quoted(made), true);
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_EQ(drawn.out.find("validation"), std::string::npos) << drawn.out;
    expect_same_picture(made, golden / (name + ".png"));
  }
}

TEST(RealMovieTest, FirstFramesDrawWithoutError) {
  const fs::path real = fs::path(OSTREL_FIXTURES_DIR) / "real";
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  for (const char* movie : {"gfx/test_gradients.swf", "gfx/test_images.swf", "nested_masks/nested_masks.swf",
                            "morphshape/morphshape.swf"}) {
    const fs::path path = real / movie;
    if (!fs::exists(path)) {
      ADD_FAILURE() << "missing fixture " << path;
      continue;
    }
    const fs::path out = fs::path(OSTREL_SWFRENDER_OUTPUT) / (path.stem().string() + ".png");
    const auto run = swfrender(quoted(path) + " --frame 1 --out " + quoted(out), true);
    EXPECT_EQ(run.status, 0) << movie << "\n" << run.out;
    EXPECT_EQ(run.out.find("validation"), std::string::npos) << movie << "\n" << run.out;
    EXPECT_TRUE(render::gpu::testing::read_png(out.string())) << movie;
  }
}

// The root clip drawn into a BitmapData of the stage's size (BitmapData.draw
// with the identity matrix) looks as the stage's own frame does.
TEST(RealMovieTest, TheFirstFrameDrawnIntoABitmapDataMatchesTheFrame) {
  const fs::path real = fs::path(OSTREL_FIXTURES_DIR) / "real";
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  for (const char* movie : {"gfx/test_gradients.swf", "nested_masks/nested_masks.swf"}) {
    const fs::path path = real / movie;
    const fs::path frame = fs::path(OSTREL_SWFRENDER_OUTPUT) / (path.stem().string() + "_frame.png");
    const fs::path drawn = fs::path(OSTREL_SWFRENDER_OUTPUT) / (path.stem().string() + "_drawn.png");
    ASSERT_EQ(swfrender(quoted(path) + " --frame 1 --out " + quoted(frame)).status, 0) << movie;
    const auto run = swfrender(quoted(path) + " --frame 1 --through-bitmapdata --out " + quoted(drawn), true);
    ASSERT_EQ(run.status, 0) << movie << "\n" << run.out;
    EXPECT_EQ(run.out.find("validation layers reported"), std::string::npos) << movie << "\n" << run.out;
    expect_within_tolerance(drawn, frame);
  }
}

// Frame 3 of the AS2 movie shows a text sprite placed with a purple glow
// (#9933ff): around its magenta letters lie pixels tinted towards the glow.
TEST(RealMovieTest, ATimelineGlowShowsAroundItsSprite) {
  const fs::path movie = fs::path(OSTREL_FIXTURES_DIR) / "real" / "as2" / "as2.swf";
  ASSERT_TRUE(fs::exists(movie)) << "missing fixture " << movie;
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path out = fs::path(OSTREL_SWFRENDER_OUTPUT) / "as2_frame3.png";
  const auto run = swfrender(quoted(movie) + " --frame 3 --out " + quoted(out), true);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("validation"), std::string::npos) << run.out;
  const auto picture = render::gpu::testing::read_png(out.string());
  ASSERT_TRUE(picture);
  std::size_t letters = 0, glow = 0;
  for (std::uint32_t y = 140; y < 195; ++y) {
    for (std::uint32_t x = 230; x < 500; ++x) {
      const std::size_t i = (std::size_t{y} * picture->width + x) * 4;
      const int r = picture->rgba[i], g = picture->rgba[i + 1], b = picture->rgba[i + 2];
      if (r == 255 && g < 40 && b > 180) ++letters;
      // Purple over white: blue stays full, green drops below red.
      if (b == 255 && r < 245 && g + 10 < r) ++glow;
    }
  }
  EXPECT_GT(letters, 200u);
  EXPECT_GT(glow, 200u);
}

// The movie imports its red "RedRect" from the movie beside it: the local
// navigator reads that file, the import task runs between frames, and frame 3
// shows the rectangle (about 225 x 150 pixels around the stage's middle).
// Content read from the movie's folder is drawn: a symbol imported from
// another movie, and a movie loaded into a clip (a red rectangle in both).
TEST(RealMovieTest, ContentFromTheMoviesFolderIsDrawn) {
  for (const auto& [name, frame] : {std::pair{"importing/import_as2.swf", 3}, std::pair{"load_movies/mainmovie_as2.swf", 5}}) {
    const fs::path movie = fs::path(OSTREL_FIXTURES_DIR) / "real" / name;
    ASSERT_TRUE(fs::exists(movie)) << "missing fixture " << movie;
    fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
    const fs::path out = fs::path(OSTREL_SWFRENDER_OUTPUT) / (movie.stem().string() + "_frame" + std::to_string(frame) + ".png");
    const auto run = swfrender(quoted(movie) + " --frame " + std::to_string(frame) + " --out " + quoted(out), true);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("non-registered"), std::string::npos) << run.out;
    const auto picture = render::gpu::testing::read_png(out.string());
    ASSERT_TRUE(picture) << name;
    std::size_t red = 0;
    for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
      if (picture->rgba[i] > 240 && picture->rgba[i + 1] < 15 && picture->rgba[i + 2] < 15) ++red;
    }
    EXPECT_GT(red, 30000u) << name;
  }
}

// The movie decrypts its embedded movie and hands it to Loader.loadBytes;
// on "complete" it adds the content, whose picture (a red and golden chest
// on white) is drawn by frame 5.
TEST(RealMovieTest, ContentLoadedFromBytesIsDrawn) {
  const fs::path movie = fs::path(OSTREL_FIXTURES_DIR) / "real" / "as3_loader" / "bin" / "as3_loader.swf";
  ASSERT_TRUE(fs::exists(movie)) << "missing fixture " << movie;
  fs::create_directories(OSTREL_SWFRENDER_OUTPUT);
  const fs::path out = fs::path(OSTREL_SWFRENDER_OUTPUT) / "as3_loader_frame5.png";
  const auto run = swfrender(quoted(movie) + " --frame 5 --out " + quoted(out), true);
  ASSERT_EQ(run.status, 0) << run.out;
  const auto picture = render::gpu::testing::read_png(out.string());
  ASSERT_TRUE(picture);
  std::size_t red = 0, gold = 0;
  for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
    const int r = picture->rgba[i], g = picture->rgba[i + 1], b = picture->rgba[i + 2];
    if (r > 200 && g < 60 && b < 60) ++red;
    if (r > 200 && g > 150 && b < 80) ++gold;
  }
  EXPECT_GT(red, 20000u);
  EXPECT_GT(gold, 10000u);
}

TEST(UsageTest, BadArgumentsAndUnreadableMoviesAreRefused) {
  struct Case {
    std::string args;
    int status;
  };
  const fs::path movie = fs::path(OSTREL_SWFRENDER_MOVIES) / "solid.swf";
  const Case cases[] = {
      {quoted(movie), 2},                                                           // no --frame
      {quoted(movie) + " --frame 0", 2},                                            // frames count from 1
      {quoted(movie) + " --goto 0", 2},                                             // so do gotos
      {quoted(movie) + " --goto 65536", 2},                                         // beyond a clip's frames
      {quoted(movie) + " --frame 1 --size 0x10", 2},                                // empty picture
      {quoted(movie) + " --frame 1 --size 10000x10", 2},                            // beyond the texture limit
      {quoted(movie) + " --frame 1 --samples 3", 2},                                // not a sample count
      {quoted(movie) + " --frame 1 --tz 0100", 2},                                  // the zone needs its sign
      {quoted(movie) + " --frame 1 --through-bitmapdata", 2},                       // nothing to write it to
      {"--frame 1", 2},                                                             // no movie
      {"/nonexistent/movie.swf --frame 1", 1},                                      // cannot be read
      {quoted(fs::path(OSTREL_SWFRENDER_GOLDEN) / "solid.txt") + " --frame 1", 1},  // not a movie
  };
  for (const Case& c : cases) EXPECT_EQ(swfrender(c.args).status, c.status) << c.args;
  const auto help = swfrender("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--frame N"), std::string::npos);
  EXPECT_NE(help.out.find("--goto N"), std::string::npos);
}

}  // namespace
