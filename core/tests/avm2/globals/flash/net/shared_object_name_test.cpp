/*
 * Checks how a movie URL, an object name, an optional local path and the secure flag combine into
 * the full name of a shared object, or into a refusal. One table drives the test: a row gives the
 * inputs, the expected name and a part of the log message, if one is due. Each row runs under its
 * own log capture, so the returned name and the logged reason are checked together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/log.hpp"
#include "core/avm2/globals/net.hpp"

namespace kestrune::avm2 {
namespace {

using globals::flash::net::shared_object::full_name;

// Records are picked out by this exact text, so it has to match the target that full_name logs
// under.
constexpr std::string_view kTarget = "kestrune_core::avm2::globals::flash::net::shared_object";

TEST(SharedObjectName, FollowsTheMovieUrlThePathAndTheName) {
  struct Case {
    const char* url;
    const char* name;
    // Absent and empty differ: without a value the movie's whole path is used, while an empty path
    // is refused.
    std::optional<std::string_view> local_path;
    bool secure;
    std::optional<std::string> full;
    const char* log;  // a part of the one record logged, or null for none
  };
  // A local path must match whole segments of the movie's path: "/dir" is accepted for
  // /dir/movie.swf, but "/di" is refused although the text begins with it. A file URL gets the
  // host "localhost" and loses its drive letter. A name with a slash gets a "#" in front, so "a/b"
  // ends as "#a/b".
  const Case cases[] = {
      {"file:///C:/games/clock.swf", "score", std::nullopt, false, "localhost/games/clock.swf/score", nullptr},
      {"http://h.example/dir/movie.swf", "score", "/dir", false, "h.example/dir/score", nullptr},
      {"http://h.example/dir/movie.swf", "score", "/", false, "h.example//score", nullptr},
      {"http://h.example/dir/movie.swf", "score", "/dir/movie.swf/", false, "h.example/dir/movie.swf/score", nullptr},
      {"http://h.example/dir/movie.swf", "score", "/di", false, std::nullopt, "localPath parameter does not match"},
      {"http://h.example/dir/movie.swf", "score", "/other", false, std::nullopt, "localPath parameter does not match"},
      {"http://h.example/dir/movie.swf", "score", "", false, std::nullopt, nullptr},
      {"http://h.example/m.swf", "a/b", std::nullopt, false, "h.example/m.swf/#a/b", nullptr},
      {"http://h.example/m.swf", ".hidden", std::nullopt, false, std::nullopt, "Invalid path with .. segments"},
      {"http://h.example/m.swf", "a/../b", std::nullopt, false, std::nullopt, "Invalid path with .. segments"},
      {"http://h.example/m.swf", "a b", std::nullopt, false, std::nullopt, "Invalid character in name"},
      {"http://h.example/m.swf", "x#y", std::nullopt, false, std::nullopt, "Invalid character in name"},
      {"http://h.example/m.swf", "s", std::nullopt, true, std::nullopt, "non-HTTPS origin"},
      {"https://h.example/m.swf", "s", std::nullopt, true, "h.example/m.swf/s", nullptr},
      {"not a url", "s", std::nullopt, false, std::nullopt, "Unable to parse movie URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.url << " " << c.name);
    // A new capture for each row keeps the records of earlier rows out of the count.
    base::log::Capture capture;
    EXPECT_EQ(full_name(c.url, c.name, c.local_path, c.secure), c.full);
    const auto records = capture.records();
    std::size_t ours = 0;
    for (const auto& r : records) ours += r.target == kTarget;
    // A null log does not imply success: the row with the empty local path is refused without a
    // record.
    if (c.log == nullptr) {
      EXPECT_EQ(ours, 0u);
    } else {
      ASSERT_EQ(ours, 1u);
      bool found = false;
      // The target is tested again because the capture also holds records from other sources,
      // whose text must not satisfy the search.
      for (const auto& r : records) found = found || (r.target == kTarget && r.message.find(c.log) != std::string::npos);
      EXPECT_TRUE(found) << c.log;
    }
  }
}

}  // namespace
}  // namespace kestrune::avm2
