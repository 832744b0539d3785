// Labels, scenes, AVM2 tags, init actions, script limits, exports and imports at preload.
#include "base/log.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace timeline_tags_test {

using test::Tags;
using test::w;

// The log target that the captured records are matched against, along with level and text.
constexpr std::string_view target = "kestrune_core::display_object::movie_clip";

// A label belongs to the frame still being built, the one after the last show_frame. "Start"
// follows one of them and lands on frame 2; "start" follows four and lands on frame 5.
Tags labels_start_and_start() {
  return Tags()
      .show_frame()
      .frame_label("Start")
      .show_frame()
      .show_frame()
      .show_frame()
      .frame_label("start")
      .show_frame()
      .end();
}

TEST(MovieClipLabels, Avm1LabelsFoldCaseAndTheFirstFrameWins) {
  base::log::Capture capture;
  test::PreloadArena fx;
  fx.add_root(test::movie_of(labels_start_and_start(), {.frames = 5}));
  ASSERT_TRUE(fx.preload_all());
  fx.with_shared([&](const MovieClipShared& shared) {
    // The ordered list keeps both labels, already in lower case, while the index used for look-ups
    // holds one entry that points to the earlier frame.
    EXPECT_EQ(test::labels_of(shared), (std::vector<std::string>{"2:start", "5:start"}));
    const auto& index = shared.timeline.borrow()->frame_label_index;
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index.at(w("start")), 2);
  });
  std::size_t warnings = 0;
  // Each comparison adds 0 or 1, so this counts exact matches. Two labels sharing a name must warn
  // once, for the second.
  for (const auto& record : capture.records()) warnings += record.message == "Movie clip 0: Duplicated frame label";
  EXPECT_EQ(warnings, 1u);
}

TEST(MovieClipLabels, Avm2LabelsKeepTheirCase) {
  test::PreloadArena fx;
  fx.add_root(test::movie_of(labels_start_and_start(), {.as3 = true, .frames = 5}));
  ASSERT_TRUE(fx.preload_all());
  fx.with_shared([&](const MovieClipShared& shared) {
    const auto& index = shared.timeline.borrow()->frame_label_index;
    // The same tags in an AS3 movie give two separate names, so neither hides the other.
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at(w("Start")), 2);
    EXPECT_EQ(index.at(w("start")), 5);
  });
}

// DefineSceneAndFrameLabelData: encoded u32 counts and offsets, names.
Tags scene_data(std::initializer_list<std::pair<std::uint8_t, const char*>> scenes,
                std::initializer_list<std::pair<std::uint8_t, const char*>> labels) {
  // An encoded u32 below 128 takes a single byte, which is why u8 serves here. Counts and offsets
  // passed to this helper must stay under 128.
  Tags body;
  body.u8(static_cast<std::uint8_t>(scenes.size()));
  for (const auto& [offset, name] : scenes) body.u8(offset).str(name);
  body.u8(static_cast<std::uint8_t>(labels.size()));
  for (const auto& [frame, label] : labels) body.u8(frame).str(label);
  return Tags().tag(86, body);
}

// Appends as many show_frame tags as the header declares, so the preload really reaches the last
// frame. The scenes are returned by value because the arena that owns them ends with this
// function.
std::vector<Scene> scenes_after(const Tags& head, std::uint16_t frames) {
  Tags tags = head;
  for (int i = 0; i < frames; ++i) tags.show_frame();
  tags.end();
  test::PreloadArena fx;
  fx.add_root(test::movie_of(tags, {.frames = frames}));
  EXPECT_TRUE(fx.preload_all());
  return fx.with_shared([](const MovieClipShared& shared) { return shared.timeline.borrow()->scenes; });
}

TEST(MovieClipLabels, ScenesAreSortedAndSpanToTheNext) {
  // Offsets count from 0 and scene starts from 1, so offset 10 becomes frame 11. A runs from 1 up
  // to 11, which is 10 frames, and B fills the rest, 11 to 20. The tag lists B first to show the
  // sorting.
  const auto scenes = scenes_after(scene_data({{10, "B"}, {0, "A"}}, {{4, "Mid"}}), 20);
  EXPECT_EQ(scenes, (std::vector<Scene>{{w("A"), 1, 10}, {w("B"), 11, 10}}));
}

TEST(MovieClipLabels, SceneOffsetsPastTheLastFrameAreHeldAtTheEnd) {
  // Offset 90 is held at the frame count, 20, which gives a start of 21, one past the end, and a
  // length of 0. A then ends there and keeps all 20 frames.
  const auto scenes = scenes_after(scene_data({{0, "A"}, {90, "Far"}}, {}), 20);
  EXPECT_EQ(scenes, (std::vector<Scene>{{w("A"), 1, 20}, {w("Far"), 21, 0}}));
}

TEST(MovieClipLabels, FrameLabelAfterScenesIsIgnoredAndSceneLabelsKeepCase) {
  base::log::Capture capture;
  test::PreloadArena fx;
  fx.add_root(test::movie_of(
      scene_data({{0, "S"}, {0, "S"}}, {{1, "Mid"}}).frame_label("later").show_frame().show_frame().end(),
      {.frames = 2}));
  ASSERT_TRUE(fx.preload_all());
  fx.with_shared([&](const MovieClipShared& shared) {
    EXPECT_EQ(test::labels_of(shared), (std::vector<std::string>{"2:Mid"}));
    // Both scenes stay in the list, but their shared name gets only one index entry, which is what
    // the warning reports.
    EXPECT_EQ(shared.timeline.borrow()->scenes.size(), 2u);
    EXPECT_EQ(shared.timeline.borrow()->scene_index.size(), 1u);
  });
  EXPECT_TRUE(capture.contains(target, base::log::Level::Warn, "Movie clip 0: Duplicated scene label"));
}

TEST(MovieClipAvm2Tags, AbcTagsAreRecordedForTheirFrameIndex) {
  const Tags abc = Tags().u8(1).u8(2).u8(3);
  // Frame indices here count from 0, unlike label frames. The first tag comes before any
  // show_frame and belongs to index 0; the second follows three of them and belongs to index 3.
  const Tags tags = Tags()
                        .tag(72, abc)
                        .show_frame()
                        .show_frame()
                        .show_frame()
                        .tag(82, Tags().u32(1).str("n").u8(9))
                        .show_frame()
                        .end();
  test::PreloadArena fx;
  fx.add_root(test::movie_of(tags, {.as3 = true, .frames = 4}));
  ASSERT_TRUE(fx.preload_all());
  fx.with_shared([&](const MovieClipShared& shared) {
    const auto& frames = shared.timeline.borrow()->frame_avm2_tags;
    // Frames without such tags get no entry, so four frames give two.
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames.at(0).abc_tags.size(), 1u);
    EXPECT_EQ(frames.at(0).abc_tags[0].first, swf::TagCode::DoAbc);
    // The stored slice covers the tag's three body bytes and leaves out the tag header.
    EXPECT_EQ(frames.at(0).abc_tags[0].second.len(), 3u);
    ASSERT_EQ(frames.at(3).abc_tags.size(), 1u);
    EXPECT_EQ(frames.at(3).abc_tags[0].first, swf::TagCode::DoAbc2);
  });
}

TEST(MovieClipAvm2Tags, AbcInAnAvm1MovieIsIgnored) {
  base::log::Capture capture;
  test::PreloadArena fx;
  // movie_of leaves the AS3 flag off by default. Both tags must be skipped with a warning each,
  // while the preload still reaches the end.
  fx.add_root(test::movie_of(Tags().tag(72, Tags().u8(1)).tag(82, Tags().u32(0).str("").u8(1)).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  EXPECT_TRUE(fx.with_shared([](const MovieClipShared& s) { return s.timeline.borrow()->frame_avm2_tags.empty(); }));
  EXPECT_TRUE(capture.contains(target, base::log::Level::Warn, "DoABC tag in AVM1 movie"));
  EXPECT_TRUE(capture.contains(target, base::log::Level::Warn, "DoABC2 tag in AVM1 movie"));
}

TEST(MovieClipAvm2Tags, SymbolClassKeepsTheEntriesReadBeforeItsEnd) {
  base::log::Capture capture;
  test::PreloadArena fx;
  // The tag announces two entries, but the body ends after the ID of the second. The first is
  // complete and must be kept. The movie is not marked AS3, and its entries are recorded all the
  // same.
  fx.add_root(test::movie_of(Tags().tag(76, Tags().u16(2).u16(7).str("Foo").u16(8)).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  fx.with_shared([&](const MovieClipShared& shared) {
    const auto& classes = shared.timeline.borrow()->frame_avm2_tags.at(0).symbol_classes;
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0], std::make_pair(w("Foo"), std::uint16_t{7}));
  });
  // The failure is logged for this one tag and the preload goes on, which is why preload_all above
  // still succeeds.
  EXPECT_TRUE(capture.contains(target, base::log::Level::Error,
                               "Error running definition tag: SymbolClass, got IO Error: unexpected end of file"));
}

TEST(MovieClipScripts, ScriptLimitsSetTheRecursionDepth) {
  test::PreloadArena fx;
  std::vector<std::uint16_t> depths;
  // Takes the place of the script engine and notes each depth passed on, in tag order.
  fx.hooks.set_max_recursion_depth = [&](PreloadContext&, std::uint16_t depth) { depths.push_back(depth); };
  fx.add_root(test::movie_of(Tags()
                                 .tag(65, Tags().u16(1000).u16(60))
                                 .tag(65, Tags().u16(65535).u16(1))
                                 .tag(65, Tags().u16(5))
                                 .show_frame()
                                 .end()));
  ASSERT_TRUE(fx.preload_all());
  // The first value of each tag is the recursion depth and arrives unclamped, even at 65535. The
  // second value does not reach this hook.
  EXPECT_EQ(depths, (std::vector<std::uint16_t>{1000, 65535}));
}

TEST(MovieClipScripts, InitActionsRunInAvm1MoviesOnly) {
  for (const bool as3 : {false, true}) {
    base::log::Capture capture;
    test::PreloadArena fx;
    std::vector<std::size_t> runs;
    // Notes the length of the code, which starts after the two bytes of the sprite ID.
    fx.hooks.run_init_action = [&](PreloadContext&, MovieClip, const SwfSlice& code) { runs.push_back(code.len()); };
    fx.add_root(test::movie_of(
        Tags().tag(59, Tags().u16(3).u8(0x07).u8(0)).tag(59, Tags().u16(3)).tag(59, Tags().u8(1)).show_frame().end(),
        {.as3 = as3}));
    ASSERT_TRUE(fx.preload_all());
    if (as3) {
      EXPECT_TRUE(runs.empty());
      EXPECT_TRUE(capture.contains(target, base::log::Level::Warn, "DoInitAction tag in AVM2 movie"));
    } else {
      // Only the first tag runs, with 4 - 2 = 2 bytes. Empty code is skipped silently, and the
      // one-byte body is logged as an error.
      EXPECT_EQ(runs, std::vector<std::size_t>{2});
      EXPECT_TRUE(capture.contains(target, base::log::Level::Error, "DoInitAction, got IO Error"));
    }
  }
}

TEST(MovieClipAssets, EmptyImportUrlEndsTheChunkWithoutALoad) {
  test::PreloadArena fx;
  int loads = 0;
  fx.hooks.load_asset_movie = [&](PreloadContext&, Request, MovieClip, std::shared_ptr<ImportWait>) { ++loads; };
  fx.add_root(
      test::movie_of(Tags().tag(57, Tags().str("").u16(1).u16(3).str("Thing")).define_shape(1).show_frame().end()));
  // The budget sets no limit, so the early return below can come only from the import tag.
  PreloadBudget budget = PreloadBudget::unlimited();
  EXPECT_FALSE(fx.preload(budget));
  EXPECT_EQ(loads, 0);
  // The chunk ended at the import: the name was not entered, and the shape defined after the tag
  // has not been read yet.
  fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    auto& library = ctx.library.library_for_movie_mut(root.kept[0].get().movie);
    EXPECT_FALSE(library.import_id(w("Thing")));
    EXPECT_EQ(library.character_by_id(1), nullptr);
  });
  // The next call resumes after the import tag and has nothing to wait for.
  EXPECT_TRUE(fx.preload(budget));
}

TEST(MovieClipAssets, ImportThatNeverLoadsStopsWaitingWithAWarning) {
  base::log::Capture capture;
  test::PreloadArena fx;
  std::shared_ptr<ImportWait> pending;
  // Nothing is loaded here. The hook only keeps the wait object, so the test decides when the load
  // counts as over.
  fx.hooks.load_asset_movie = [&](PreloadContext&, Request request, MovieClip, std::shared_ptr<ImportWait> wait) {
    EXPECT_EQ(request.url, "lib.swf");
    pending = std::move(wait);
  };
  fx.add_root(test::movie_of(
      Tags().tag(57, Tags().str("lib.swf").u16(1).u16(3).str("Thing")).define_shape(1).show_frame().end()));
  EXPECT_FALSE(fx.preload_all());
  EXPECT_FALSE(fx.preload_all());  // still waiting
  ASSERT_TRUE(pending);
  // Ending the wait without delivering a movie must release the preload, or it would report
  // unfinished for ever.
  pending->finished = true;  // the load ended (dropped unrun) without the movie
  EXPECT_TRUE(fx.preload_all());
  EXPECT_TRUE(capture.contains(target, base::log::Level::Warn, "the movie imported from \"lib.swf\" did not load"));
}

TEST(MovieClipAssets, ExportsOfAnImportedMovieFillBothLibraries) {
  test::PreloadArena fx;
  // The importer defines and exports a shape of its own before the import, so exports can be
  // followed in both directions. It asks for "Box" under its own ID 12.
  const auto importer_movie = test::movie_of(Tags()
                                                 .define_shape(20)
                                                 .tag(56, Tags().u16(1).u16(20).str("Own"))
                                                 .tag(57, Tags().str("lib.swf").u16(1).u16(12).str("Box"))
                                                 .show_frame()
                                                 .end());
  const auto source_movie = test::movie_of(
      Tags()
          .define_shape(3)
          .define_sprite(4, 1, Tags().show_frame().end())
          .tag(56, Tags().u16(3).u16(3).str("Box").u16(4).str("Clip").u16(99).str("Gone"))
          .show_frame()
          .end());
  base::log::Capture capture;
  fx.hooks.load_asset_movie = test::import_loader([&](const Request&) { return source_movie; });
  fx.add_root(importer_movie);
  // The first call stops at the import even though the loader has the movie ready; the second one
  // finishes.
  EXPECT_FALSE(fx.preload_all());
  EXPECT_TRUE(fx.preload_all());
  fx.run([&](PreloadContext& ctx, test::PreloadRoot&) {
    auto& importer = ctx.library.library_for_movie_mut(importer_movie);
    auto& source = ctx.library.library_for_movie_mut(source_movie);
    ASSERT_NE(importer.character_by_id(12), nullptr);
    // Both libraries must refer to the same prototype, stored under 12 in the importer and 3 in
    // the source, and not to two copies.
    EXPECT_EQ(importer.character_by_id(12)->prototype, source.character_by_id(3)->prototype);
    EXPECT_TRUE(importer.character_by_export_name(w("Box")));
    EXPECT_TRUE(source.character_by_export_name(w("Clip")));
    // "Clip" was not named in the import tag, so its ID from the source must not appear in the
    // importer.
    EXPECT_EQ(importer.character_by_id(4), nullptr);
    // The importer's own exports reach the source's library after each of its chunks.
    ASSERT_NE(source.character_by_id(20), nullptr);
    EXPECT_EQ(source.character_by_id(20)->prototype, importer.character_by_id(20)->prototype);
    EXPECT_TRUE(source.character_by_export_name(w("Own")));
    const auto clip = MovieClip::expect(*source.character_by_id(4)->prototype);
    // Exporting a sprite also records the name in its shared data, where all its instances can see
    // it.
    EXPECT_EQ(clip.shared()->exported_name, w("Clip"));
  });
  // An export whose ID is unknown is logged and dropped without disturbing the exports around it.
  EXPECT_TRUE(capture.contains(target, base::log::Level::Error, "Export asset: Gone (ID: 99) not found in library"));
}

}  // namespace
}  // namespace kestrune
