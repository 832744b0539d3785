// A display object's `filters` read and written by script: each round reads
// the three-filter list (three new filter objects and an Array) and assigns
// it back (three conversions and the list's replacement).
// Goal: 10,000 reads and writes under 20 ms (release).
#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/display_object_filters.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "short_tag_writer.hpp"

namespace avm2_filters_bench {

using namespace kestrune;
namespace natives = avm2::globals::flash::display::display_object_natives;

std::shared_ptr<const SwfMovie> empty_movie() {
  kestrune::test::ShortTagWriter w;
  w.tag(1, {});
  w.tag(0, {});
  return kestrune::test::one_frame_as3_movie(w, "file:///filters.swf");
}

// One update: nothing is collected meanwhile, so the arena grows by the
// objects of every round (about 40,000 per 10,000).
void BM_TenThousandReadsAndWritesOfAThreeFilterList(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(empty_movie()).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  player->with_context([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const auto stage = avm2::Object::from_handle(context.display_stage->get().avm2_object);
    if (!stage) {
      state.SkipWithError("the stage has no script object");
      return;
    }
    const avm2::Value self(*stage);
    const auto& classes = cx.avm2.classes();
    std::vector<avm2::Value> three;
    for (const avm2::ClassObject cls : {classes.glow_filter, classes.drop_shadow_filter, classes.blur_filter})
      three.push_back(*avm2::ClassObject::construct(cx, cls, {}));
    const avm2::Value list[] = {avm2::ArrayObject::from_storage(cx, avm2::ArrayStorage(three))};
    if (!natives::set_filters(cx, self, list)) {
      state.SkipWithError("the filters were refused");
      return;
    }
    for (auto _ : state) {
      for (int i = 0; i < 10'000; ++i) {
        const auto read = natives::get_filters(cx, self, {});
        const avm2::Value back[] = {*read};
        benchmark::DoNotOptimize(natives::set_filters(cx, self, back));
      }
    }
  });
}
BENCHMARK(BM_TenThousandReadsAndWritesOfAThreeFilterList)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace avm2_filters_bench
