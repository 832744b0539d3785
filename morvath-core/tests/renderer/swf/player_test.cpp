// Loading the SWF face's movie (texts, URLs), the movie parameters made from
// the settings, and the player the face builds.
#include "morvath/renderer/swf/player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/log.hpp"
#include "core/player/player.hpp"
#include "support/renderer_error_printer.hpp"
#include "support/swf_face.hpp"

namespace morvath::renderer::swf {
namespace {

using morvath::testing::MovieSpec;
using morvath::testing::write_movie;
using Vars = std::vector<std::pair<std::string, std::string>>;

// These tests check how settings and SWF bytes become a running player. The loader tests write
// movies to disk or keep them in memory, then compare the URL, log line or error text that comes
// back. The settings tests check the name and value pairs passed to the movie and the background
// colour the backend receives. The player tests pass a loaded movie as a shared const object to
// build_player and inspect the result under the player's lock. One test drives the script
// interrupt with elapsed times it makes up, so nothing there waits on a real clock.
constexpr std::string_view kPlayerTarget = "morvath_core::renderer::swf::player";

// Gives each test a new folder under /tmp and removes it with its contents afterwards, so file
// names such as cut.swf can't collide between tests.
class SwfMovieFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ostrel-swf-face-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Returns the full path, ready for load_file. Folders named inside `name` must already exist,
  // because opening the stream doesn't create them.
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (folder_ / name).string();
    // The stream is a temporary destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before a caller loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::filesystem::path folder_;
};

TEST(SwfFlashVarsTest, OnlyTheSettingsThatArePresentInFixedOrder) {
  struct Case {
    Settings settings;
    Vars expected;
  };
  // An unset option yields no pair, while one set to false yields the text "false". The last case
  // shows that background_color adds no pair; it reaches the player by another way, tested further
  // down.
  const Case cases[] = {
      {{}, {}},
      {{.seconds = false, .glass = true}, {{"seconds_visible", "false"}, {"glass_visible", "true"}}},
      {{.seconds = true}, {{"seconds_visible", "true"}}},
      {{.glass = false, .background_color = Rgb{1, 2, 3}}, {{"glass_visible", "false"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(flash_vars(c.settings), c.expected);
}

TEST_F(SwfMovieFileTest, AFileMovieGetsTheFileUrlOfItsCanonicalPath) {
  base::log::Capture capture("morvath_core::renderer::swf=info");
  std::filesystem::create_directories(folder_ / "a b");
  // The space in the folder name makes the expected URL show percent-encoding: "a b" becomes
  // "a%20b".
  const std::string path = write("a b/clock.swf", write_movie({}));
  // Reached through a dot segment: the URL names the file itself.
  const std::string roundabout = (folder_ / "a b" / ".." / "a b" / "clock.swf").string();
  auto movie = load_file(roundabout);
  ASSERT_TRUE(movie) << movie.error().message;
  // The folder is made canonical here too, since /tmp may itself be a symbolic link. The log line,
  // in contrast, keeps the path just as the caller gave it.
  EXPECT_EQ(movie->url, "file://" + std::filesystem::canonical(folder_).string() + "/a%20b/clock.swf");
  EXPECT_TRUE(capture.contains(kPlayerTarget, base::log::Level::Info, "Loading SWF file: " + roundabout));
}

TEST(SwfMovieUrlTest, APathThatCannotBeMadeCanonicalIsTakenAsGiven) {
  EXPECT_EQ(file_movie_url("no/such/folder/clock.swf"), "file:///no/such/folder/clock.swf");
}

TEST(SwfMovieUrlTest, TheEmbeddedMovieHasItsOwnUrl) {
  base::log::Capture capture("morvath_core::renderer::swf=info");
  const auto bytes = write_movie({});
  auto movie = load_embedded(bytes);
  ASSERT_TRUE(movie) << movie.error().message;
  EXPECT_EQ(movie->url, "file:///embedded.swf");
  EXPECT_EQ(movie->version(), 7);
  EXPECT_TRUE(capture.contains(kPlayerTarget, base::log::Level::Info,
                               "Loading embedded SWF: " + std::to_string(bytes.size()) + " bytes"));
}

TEST_F(SwfMovieFileTest, UnreadableAndInvalidMoviesFailWithTheirTexts) {
  const std::vector<std::uint8_t> junk = {'N', 'O', 'T', 'S', 'W', 'F', 0, 0, 0, 0};
  auto truncated = write_movie({});
  // Twelve bytes keep the eight fixed bytes of an SWF header and four of what follows, so the
  // signature is present but the header is incomplete.
  truncated.resize(12);
  const std::string junk_path = write("junk.swf", junk);
  const std::string truncated_path = write("short.swf", truncated);

  auto missing = load_file((folder_ / "missing.swf").string());
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("Failed to read SWF: ")) << missing.error().message;
  // A directory must give the read error and not the "not a movie" one, even though the path
  // exists.
  auto folder = load_file(folder_.string());
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().message.starts_with("Failed to read SWF: ")) << folder.error().message;
  for (const std::string& path : {junk_path, truncated_path}) {
    auto movie = load_file(path);
    ASSERT_FALSE(movie) << path;
    EXPECT_TRUE(movie.error().message.starts_with("Failed to load SWF: " + path + " is not a movie ("))
        << movie.error().message;
  }
  const std::string empty_path = write("empty.swf", {});
  auto empty = load_file(empty_path);
  ASSERT_FALSE(empty);
  // An empty file has a text of its own, without the parser's reason in brackets that the junk and
  // truncated files get.
  EXPECT_EQ(empty.error().message, "Failed to load SWF: " + empty_path + " is empty");
  auto embedded = load_embedded(junk);
  ASSERT_FALSE(embedded);
  EXPECT_TRUE(embedded.error().message.starts_with("Failed to load embedded SWF: ")) << embedded.error().message;
}

TEST_F(SwfMovieFileTest, AnEmbeddedMovieCutShortIsRefusedWhileAFileOfItPlays) {
  // A frame script of twenty bytes that cannot be mistaken for anything else.
  const std::vector<std::uint8_t> marker(20, 0x42);
  const std::vector<std::uint8_t> whole = write_movie({.first_frame_actions = marker});
  ASSERT_TRUE(load_embedded(whole));
  // Finding the marker in the finished bytes gives the offset of the tag's body without repeating
  // the header's layout here. It works because the movie is written uncompressed.
  const auto body = std::search(whole.begin(), whole.end(), marker.begin(), marker.end());
  ASSERT_NE(body, whole.end());
  const auto body_at = static_cast<std::size_t>(body - whole.begin());
  struct Case {
    std::size_t length;  // bytes of the movie kept
    const char* why;
  };
  // The body is 20 bytes long, so +10 cuts through its middle, +20 stops exactly between two tags,
  // and +21 leaves one byte of the next tag's header, which is at least two bytes long.
  const Case cases[] = {{body_at + 10, "the movie ends inside a tag"},
                        {body_at + 20, "the movie ends before its End tag"},
                        {body_at + 21, "the movie ends inside a tag's header"}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length));
    auto embedded = load_embedded(bytes);
    ASSERT_FALSE(embedded) << c.why;
    EXPECT_EQ(embedded.error().message, std::string("Failed to load embedded SWF: ") + c.why);
    // The same bytes must load from a file: the check for a complete tag list applies to embedded
    // movies alone. Each pass overwrites cut.swf.
    EXPECT_TRUE(load_file(write("cut.swf", bytes))) << c.why;
  }
}

// The colour of the first frame the player hands its backend.
std::optional<::swf::Color> first_frame_clear(const Settings& settings, std::optional<::swf::Color> movie_background) {
  auto backend = std::make_unique<render::testing::RecordingRenderBackend>(render::ViewportDimensions{550, 400, 1.0});
  // Taken before the backend is moved into the player. The pointer stays usable because the player
  // owns the backend and lives to the end of this function.
  auto* recording = backend.get();
  auto movie = load_embedded(write_movie({.background = movie_background}));
  // A failed load and a player that drew nothing both give nullopt, which equals no expected
  // colour, so either one fails the calling test.
  if (!movie) return std::nullopt;
  base::ManualClock clock;
  auto player = build_player(std::move(backend), settings, {550, 400, 1.0},
                             std::make_shared<const kestrune::SwfMovie>(std::move(*movie)), clock);
  auto locked = kestrune::lock_player_or_die(*player);
  // 20 ms is one whole frame at the 50 frames a second write_movie uses by default, so a frame is
  // due before render is called.
  locked->tick(20.0);
  locked->render();
  if (recording->frames().empty()) return std::nullopt;
  return recording->frames().front().clear;
}

TEST(SwfScriptInterruptTest, TheRunIsAskedOnlyAfterALongRunAndThenAtAPace) {
  using std::chrono::milliseconds;
  int asked = 0;
  bool must_end = false;
  auto interrupt = script_interrupt([&] {
    ++asked;
    return must_end;
  });
  ASSERT_TRUE(interrupt);
  // A script of an ordinary frame is never asked about.
  EXPECT_FALSE(interrupt(milliseconds(2)));
  EXPECT_FALSE(interrupt(milliseconds(99)));
  EXPECT_EQ(asked, 0);
  // A long one: at 100 ms, then no sooner than 50 ms later.
  EXPECT_FALSE(interrupt(milliseconds(100)));
  // The last question came at 100 ms, so the next is due at 150 ms. At 120 ms the answer is false
  // without calling the callback, and the count stays at 1.
  EXPECT_FALSE(interrupt(milliseconds(120)));
  EXPECT_EQ(asked, 1);
  must_end = true;
  EXPECT_TRUE(interrupt(milliseconds(150)));
  EXPECT_EQ(asked, 2);
  // The next update starts again from the threshold.
  EXPECT_FALSE(interrupt(milliseconds(30)));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(interrupt(milliseconds(100)));
  EXPECT_EQ(asked, 3);
  // With no callback to ask, the result is itself an empty function, which a caller can test for.
  EXPECT_FALSE(script_interrupt({}));
}

TEST(SwfBuildPlayerTest, TheBackgroundSettingReplacesTheMoviesColourOpaque) {
  const ::swf::Color red{200, 0, 0, 255};
  EXPECT_EQ(first_frame_clear({}, red), red);
  // Rgb carries no alpha, so the expected 255 shows that the setting is made fully opaque.
  EXPECT_EQ(first_frame_clear({.background_color = Rgb{0, 128, 0}}, red), (::swf::Color{0, 128, 0, 255}));
}

TEST(SwfBuildPlayerTest, ThePlayerHasTheViewportAndTheMovie) {
  auto movie = load_embedded(write_movie({.width_px = 300, .height_px = 200}));
  ASSERT_TRUE(movie);
  auto shared = std::make_shared<const kestrune::SwfMovie>(std::move(*movie));
  auto player = build_player(std::make_unique<render::testing::RecordingRenderBackend>(), {}, {640, 480, 2.0}, shared);
  auto locked = kestrune::lock_player_or_die(*player);
  // Compares pointers, not contents: the player must hold the very movie object it was given.
  EXPECT_EQ(locked->root_movie(), shared);
  EXPECT_EQ(locked->viewport_dimensions().width, 640u);
  EXPECT_EQ(locked->viewport_dimensions().height, 480u);
  EXPECT_EQ(locked->viewport_dimensions().scale_factor, 2.0);
}

}  // namespace
}  // namespace morvath::renderer::swf
