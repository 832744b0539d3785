// Every definition of every real movie enters its library, and every display
// character instantiates.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "core/display_object/movie_clip/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "swf/tag.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Tags that carry an id but define nothing: they refer to a definition.
template <class T>
constexpr bool refers_to_definition =
    std::is_same_v<T, swf::DefineScalingGrid> || std::is_same_v<T, swf::DefineFontAlignZones> ||
    std::is_same_v<T, swf::DefineFontInfo> || std::is_same_v<T, swf::DefineFontName> ||
    std::is_same_v<T, swf::DefineButtonCxform> || std::is_same_v<T, swf::DefineButtonSound> ||
    std::is_same_v<T, swf::CsmTextSettings> || std::is_same_v<T, swf::StartSound> ||
    std::is_same_v<T, swf::VideoFrame> || std::is_same_v<T, swf::DebugId>;

// Ids of the movie's definitions, the first of each id, sprites' tags included.
void collect_definitions(const std::vector<swf::Tag>& tags, std::set<std::uint16_t>& ids) {
  std::vector<const std::vector<swf::Tag>*> work{&tags};
  while (!work.empty()) {
    const auto* list = work.back();
    work.pop_back();
    for (const auto& tag : *list) {
      std::visit(
          [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (requires { t.id; } && !refers_to_definition<T>) {
              if constexpr (std::is_convertible_v<decltype(t.id), std::uint16_t>) ids.insert(t.id);
            }
            if constexpr (std::is_same_v<T, swf::DefineSprite>) work.push_back(&t.tags);
          },
          tag.variant());
    }
  }
}

bool is_display_tag(CharacterTag tag) {
  switch (tag) {
    case CharacterTag::Font:
    case CharacterTag::Sound:
    case CharacterTag::BinaryData:
      return false;
    default:
      return true;
  }
}

TEST(RealFixturesTest, EveryDefinitionEntersItsLibraryAndDisplayCharactersInstantiate) {
  const std::filesystem::path root = OSTREL_FIXTURES_DIR "/real";
  ASSERT_TRUE(std::filesystem::exists(root)) << root;
  std::size_t movies = 0, characters = 0, instances = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".swf") continue;
    const auto bytes = read_file(entry.path());
    auto movie = SwfMovie::from_data(bytes, entry.path().string());
    if (!movie) continue;  // files the container reader refuses are its own tests' business
    const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
    swf::read::Reader reader(shared->data, shared->version());
    const auto tags = swf::read::read_tag_list(reader);
    if (!tags) continue;
    ++movies;

    std::set<std::uint16_t> ids;
    collect_definitions(*tags, ids);
    test::DisplayArena fx;
    fx.run([&](DisplayContext& ctx) {
      Library libraries;
      PreloadContext preload{ctx.mc, libraries, base::SystemClock::instance(), base::SystemClock::instance().now()};
      auto budget = PreloadBudget::unlimited();
      movie_clip::preload(preload, movie_clip::new_root_with_loader_info(ctx.mc, shared, {}), budget);
      MovieLibrary& library = libraries.library_for_movie_mut(shared);
      for (const auto id : ids) {
        const auto* character = library.character_by_id(id);
        ASSERT_NE(character, nullptr) << entry.path() << " id " << id;
        ++characters;
        if (!is_display_tag(character->tag)) continue;
        const auto instance = library.instantiate_by_id(ctx.mc, id);
        EXPECT_TRUE(instance) << entry.path() << " id " << id;
        if (instance) ++instances;
      }
      EXPECT_EQ(library.num_characters(), ids.size()) << entry.path();
    });
  }
  EXPECT_GT(movies, 30u);
  EXPECT_GT(characters, 100u);
  EXPECT_GT(instances, 50u);
  std::cout << movies << " movies, " << characters << " characters, " << instances << " instances\n";
}

}  // namespace
}  // namespace kestrune
