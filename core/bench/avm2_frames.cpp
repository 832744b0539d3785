// AVM2 frame phases at scale: 100 timeline clips of an AS3 movie, each with
// a frame script on both of its frames and an "enterFrame" listener (native
// functions, so that the phases and broadcasts are measured, not bytecode).
// Goal: one player frame under 200 µs.
#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/avm2/display/clip_construction.hpp"
#include "core/avm2/function.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "short_tag_writer.hpp"

namespace avm2_frames_bench {

using namespace kestrune;

using TagWriter = kestrune::test::ShortTagWriter;

constexpr int kClips = 100;

// Sprite 10 (two frames) placed at depths 1 to 100 on the root's one frame.
std::shared_ptr<const SwfMovie> hundred_clips() {
  TagWriter w;
  w.tag(39, {10, 0, 2, 0, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00});  // DefineSprite 10: ShowFrame, ShowFrame, End
  for (int depth = 1; depth <= kClips; ++depth)
    w.tag(26, {0x02, static_cast<std::uint8_t>(depth), 0, 10, 0});  // PlaceObject2: character 10
  w.tag(1, {});
  w.tag(0, {});
  return kestrune::test::one_frame_as3_movie(w, "file:///hundred_clips.swf");
}

std::uint64_t calls = 0;

avm2::Result<avm2::Value> count_call(avm2::Context&, avm2::Value, std::span<const avm2::Value>) {
  ++calls;
  return avm2::Value();
}

void BM_HundredClipsWithScriptsAndListeners(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(hundred_clips()).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();  // places and constructs the clips
  player->with_context([](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const auto function = [&] {
      auto method = cx.mc.make<avm2::Method>("count_call", &count_call);
      return avm2::function_from_method(
          cx, avm2::BoundMethod{method, std::nullopt, avm2::ScopeChain(), std::nullopt, std::nullopt});
    };
    const DisplayObject root = *context.display_stage->get().children->child_at_depth(0);
    for (const DisplayObject child : root.get().children->snapshot()) {
      const MovieClip clip = MovieClip::expect(child);
      const avm2::Object object = avm2::Object::from_handle(*child.get().avm2_object);
      avm2::register_frame_script(ctx, clip, 1, avm2::Object(function()));
      avm2::register_frame_script(ctx, clip, 2, avm2::Object(function()));
      const avm2::Value args[] = {avm2::Value(cx.intern("enterFrame")), avm2::Value(avm2::Object(function()))};
      (void)avm2::Value(object).call_public_method(cx.intern("addEventListener"), args, cx);
    }
  });
  calls = 0;
  for (auto _ : state) player->run_frame();
  state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());
}
BENCHMARK(BM_HundredClipsWithScriptsAndListeners)->Unit(benchmark::kMicrosecond);

}  // namespace avm2_frames_bench
