// Every definition of every real movie enters its library, and every display
// character instantiates.
#include <set>

#include <gtest/gtest.h>

#include "core/display_object/movie_clip/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "swf/tag.hpp"
#include "display_fixture.hpp"
#include "real_tags.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace {

// Tags that carry an id but define nothing: they refer to a definition.
template <class T>
constexpr bool refers_to_definition = std::is_same_v<T, swf::DefineScalingGrid> ||
                                      std::is_same_v<T, swf::DefineFontAlignZones> ||
                                      std::is_same_v<T, swf::DefineFontInfo> ||
                                      std::is_same_v<T, swf::DefineFontName> ||
                                      std::is_same_v<T, swf::DefineButtonCxform> ||
                                      std::is_same_v<T, swf::DefineButtonSound> ||
                                      std::is_same_v<T, swf::CsmTextSettings> || std::is_same_v<T, swf::StartSound> ||
                                      std::is_same_v<T, swf::VideoFrame> || std::is_same_v<T, swf::DebugId>;

// Ids of the movie's definitions, the first of each id, sprites' tags included.
std::set<std::uint16_t> collect_definitions(const swf::testing::RealFixture& fixture) {
  std::set<std::uint16_t> ids;
  swf::testing::for_each_tag(fixture, [&](const swf::testing::RealTag& real) {
    std::visit(
        [&](const auto& t) {
          using T = std::decay_t<decltype(t)>;
          if constexpr (requires { t.id; } && !refers_to_definition<T>) {
            if constexpr (std::is_convertible_v<decltype(t.id), std::uint16_t>) ids.insert(t.id);
          }
        },
        real.tag.variant());
  });
  return ids;
}

bool is_display_tag(CharacterTag tag) {
  switch (tag) {
    case CharacterTag::Font:
    case CharacterTag::Sound:
    case CharacterTag::BinaryData: return false;
    default: return true;
  }
}

TEST(RealFixturesTest, EveryDefinitionEntersItsLibraryAndDisplayCharactersInstantiate) {
  std::size_t movies = 0, characters = 0, instances = 0;
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR)) {
    auto movie = SwfMovie::from_data(fixture.file, fixture.path.string());
    if (!movie) continue;  // files the container reader refuses are its own tests' business
    const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
    ++movies;

    const std::set<std::uint16_t> ids = collect_definitions(fixture);
    test::DisplayArena fx;
    fx.run([&](DisplayContext& ctx) {
      Library libraries;
      PreloadContext preload{ctx.mc, libraries, base::SystemClock::instance(), base::SystemClock::instance().now()};
      auto budget = PreloadBudget::unlimited();
      movie_clip::preload(preload, movie_clip::new_root_with_loader_info(ctx.mc, shared, {}), budget);
      MovieLibrary& library = libraries.library_for_movie_mut(shared);
      for (const auto id : ids) {
        const auto* character = library.character_by_id(id);
        ASSERT_NE(character, nullptr) << fixture.name << " id " << id;
        ++characters;
        if (!is_display_tag(character->tag)) continue;
        const auto instance = library.instantiate_by_id(ctx.mc, id);
        EXPECT_TRUE(instance) << fixture.name << " id " << id;
        if (instance) ++instances;
      }
      // Never fewer than the tag walk found. The preload may hold more: it
      // keeps a sprite whose own tags break off, where the plain walk gives
      // up on the whole sprite tag.
      EXPECT_GE(library.num_characters(), ids.size()) << fixture.name;
    });
  }
  EXPECT_GT(movies, 30u);
  EXPECT_GT(characters, 100u);
  EXPECT_GT(instances, 50u);
  std::cout << movies << " movies, " << characters << " characters, " << instances << " instances\n";
}

}  // namespace
}  // namespace kestrune
