// AS3 TextField natives on a field made by script: a log written with
// 10,000 one-line appendText calls, then textHeight; and 1,000 setTextFormat
// calls over ranges of a 10,000-character text.
// Goals: each run under 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/text.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/text_objects.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_text_field_bench {

using namespace kestrune;
namespace text_field = avm2::globals::flash::text::text_field;

constexpr int kLines = 10000;
// Calls per run, each on a ten-character range.
constexpr int kFormats = 1000;
constexpr int kCharacters = 10000;

// f(cx, field) inside one mutation per run, on a new multiline field.
template <class F>
void with_field(benchmark::State& state, F f) {
  // The player is built once and shared by the iterations; only the field is new each time.
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(1, "file:///text_field.swf")).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  for (auto _ : state) {
    player->with_context([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      // A fresh field per iteration keeps each run equal: text and formats from the run before
      // would otherwise make later ones slower. Its allocation is part of the time.
      const auto made = text_field::text_field_allocator(cx, cx.avm2.classes().text_field.ptr);
      if (!made) {
        state.SkipWithError("no text field was made");
        return;
      }
      const avm2::Value field(*made);
      const avm2::Value on[] = {avm2::Value(true)};
      (void)text_field::set_multiline(cx, field, on);
      f(cx, field);
    });
  }
}

// One 18-character string is made up front and appended 10,000 times, so a run ends with 180,000
// characters. The height is read once, after the last append, so layout work put off until then
// still counts.
void BM_AppendTextLinesThenTextHeight(benchmark::State& state) {
  with_field(state, [&](avm2::Context& cx, const avm2::Value& field) {
    const avm2::Value line[] = {avm2::Value(AvmString::new_static(cx.mc, "a line of the log\n"))};
    for (int i = 0; i < kLines; ++i) (void)text_field::append_text(cx, field, line);
    benchmark::DoNotOptimize(text_field::get_text_height(cx, field, {}));
  });
}
BENCHMARK(BM_AppendTextLinesThenTextHeight)->Unit(benchmark::kMillisecond);

void BM_SetTextFormatOnTenThousandCharacters(benchmark::State& state) {
  with_field(state, [&](avm2::Context& cx, const avm2::Value& field) {
    const avm2::Value text[] = {avm2::Value(AvmString::new_utf8(cx.mc, std::string(kCharacters, 'x')))};
    (void)text_field::set_text(cx, field, text);
    // Only bold is set; the other members keep their defaults.
    html::TextFormat bold;
    bold.bold = true;
    const avm2::Value format(avm2::TextFormatObject::from_text_format(cx, bold));
    for (int i = 0; i < kFormats; ++i) {
      // Starts step by 37 and wrap at 9,980: i = 269 gives 9,953 and i = 270 gives 10. The largest
      // possible start is 9,979, so the end, ten further, stays inside the text. As 37 and 9,980
      // share no factor, the 1,000 starts are all different.
      const int begin = (i * 37) % (kCharacters - 20);
      const avm2::Value args[] = {format, avm2::Value(begin), avm2::Value(begin + 10)};
      (void)text_field::set_text_format(cx, field, args);
    }
    // Read inside the run, so that layout left over from the format calls is timed with them.
    benchmark::DoNotOptimize(text_field::get_text_height(cx, field, {}));
  });
}
BENCHMARK(BM_SetTextFormatOnTenThousandCharacters)->Unit(benchmark::kMillisecond);

}  // namespace avm2_text_field_bench
