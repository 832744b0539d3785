// The built-in AS3 library: building a player for an AS3 movie loads it, and
// the system class tables hold the library's classes; a player for an AVM1
// movie (the clock face) loads it on its first AVM2 context, with the same
// tables, the stage's AS3 object, and the running update's time limit left
// as it was. An AS3 clip that reaches an AVM1 player gets its object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/avm2/context.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "base/testing/paths.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace {

using avm2::RegistrationStep;

std::shared_ptr<const SwfMovie> movie_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto movie = SwfMovie::from_data(bytes, "file:///" + path.filename().string());
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

// The AS3 movie the library's packer test compiles with mxmlc, beside this
// program's folder in the build tree.
std::filesystem::path mxmlc_movie() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "tools" / "as3pack" / "test_movies" /
         "main.swf";
}

std::string qualified(gc::Gc<avm2::Class> cls) { return cls->name().to_qualified_name_text(); }

std::string expected_name(const avm2::SystemClassRow& row) {
  return row.package.empty() ? std::string(row.name) : std::string(row.package) + "::" + std::string(row.name);
}

void expect_tables_filled(UpdateContext& context) {
  const avm2::Avm2& avm2 = context.avm2;
  const avm2::SystemClasses& classes = avm2.classes();
  const auto class_rows = avm2::SystemClasses::rows();
  for (std::size_t i = 0; i < class_rows.size(); ++i) {
    const auto& row = class_rows[i];
    const auto cls = classes.at(i)->inner_class();
    SCOPED_TRACE(std::string(row.field));
    if (row.step == RegistrationStep::Never) {
      EXPECT_EQ(classes.at(i).ptr, classes.object.ptr);
    } else if (row.field == "object_vector") {
      EXPECT_EQ(qualified(cls), "__AS3__.vec::Vector.<*>");
    } else {
      EXPECT_EQ(qualified(cls), expected_name(row));
      if (row.field != "object") {
        EXPECT_NE(classes.at(i).ptr, classes.object.ptr);
      }
    }
  }
  const avm2::SystemClassDefs& defs = avm2.class_defs();
  const auto def_rows = avm2::SystemClassDefs::rows();
  for (std::size_t i = 0; i < def_rows.size(); ++i) {
    const auto& row = def_rows[i];
    SCOPED_TRACE(std::string(row.field));
    if (row.step == RegistrationStep::Vector) continue;  // renamed, below
    EXPECT_EQ(qualified(defs.at(i)), expected_name(row));
    if (row.field != "object") {
      EXPECT_NE(defs.at(i).get(), defs.object.get());
    }
  }
  EXPECT_EQ(qualified(defs.number_vector), "__AS3__.vec::Vector.<Number>");
  EXPECT_EQ(qualified(defs.int_vector), "__AS3__.vec::Vector.<int>");
  EXPECT_EQ(qualified(defs.uint_vector), "__AS3__.vec::Vector.<uint>");
  EXPECT_EQ(qualified(defs.object_vector), "__AS3__.vec::Vector.<*>");
  EXPECT_EQ(classes.function->inner_class().get(), defs.function.get());
  EXPECT_EQ(classes.class_->inner_class().get(), defs.class_.get());
  EXPECT_TRUE(avm2.toplevel_global_object.has_value());
}

TEST(Avm2StartupTest, TheClockFacesPlayerLoadsEverySystemClassOnItsFirstAvm2Context) {
  auto movie = movie_file(OSTREL_CLOCK_FACE_SWF);
  ASSERT_TRUE(movie);
  PlayerHandle handle = PlayerBuilder().with_movie(movie).build();
  auto player = lock_player_or_die(*handle);
  // The face's own frames and scripts never need the library.
  for (int i = 0; i < 3; ++i) player->run_frame();
  player->with_context([](UpdateContext& context) {
    EXPECT_FALSE(context.avm2.system_classes.has_value());
    EXPECT_FALSE(context.display_stage->get().has_avm2_object);
    const auto started = context.avm2.time_limit.update_start;
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    expect_tables_filled(context);
    EXPECT_TRUE(context.display_stage->get().has_avm2_object);
    EXPECT_EQ(cx.avm2.time_limit.clock, &context.script_clock);
    EXPECT_EQ(cx.avm2.time_limit.update_start, started);
  });
  // Once only: a second context finds the same tables.
  player->with_context([](UpdateContext& context) {
    const auto object_class = context.avm2.classes().object.ptr;
    (void)avm2::player_context(context, context.avm2.stage_domain);
    EXPECT_EQ(context.avm2.classes().object.ptr, object_class);
  });
}

// Releasing the face's player flushes shared objects; with no AVM2 context
// ever made there are no AS3 ones, and the library stays unloaded.
TEST(Avm2StartupTest, FlushingTheClockFacesSharedObjectsLeavesTheLibraryUnloaded) {
  auto movie = movie_file(OSTREL_CLOCK_FACE_SWF);
  ASSERT_TRUE(movie);
  PlayerHandle handle = PlayerBuilder().with_movie(movie).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  player->flush_shared_objects();
  player->with_context([](UpdateContext& context) {
    EXPECT_TRUE(context.avm2.library_deferred);
    EXPECT_FALSE(context.avm2.system_classes.has_value());
  });
}

TEST(Avm2StartupTest, AnAs3ClipInAnAvm1PlayerGetsItsObject) {
  test::Tags avm1;
  avm1.show_frame().end();
  test::TimelinePlayer player(test::movie_of(avm1, {.version = 8}));
  player.step();
  test::Tags as3;
  as3.show_frame().end();
  const auto as3_movie = test::movie_of(as3, {.version = 10, .as3 = true});
  player.with([&](UpdateContext& context) {
    ASSERT_FALSE(context.avm2.system_classes.has_value());
    const MovieClip clip = MovieClip::init_data(context.mc, movie_clip::whole_movie_shared(context.mc, as3_movie));
    DisplayContext ctx = display_object::display_context(context);
    context.hooks.display.construct_avm2_clip(ctx, clip.as_display_object());
    EXPECT_TRUE(clip.as_display_object().get().has_avm2_object);
    EXPECT_TRUE(context.avm2.system_classes.has_value());
  });
}

TEST(Avm2StartupTest, AnAs3MoviesPlayerHasEverySystemClass) {
  auto movie = movie_file(mxmlc_movie());
  if (!movie) GTEST_SKIP() << "the build has not compiled the packer's test movie";
  PlayerHandle handle = PlayerBuilder().with_movie(movie).build();
  lock_player_or_die(*handle)->with_context([](UpdateContext& context) { expect_tables_filled(context); });
}

}  // namespace
}  // namespace kestrune
