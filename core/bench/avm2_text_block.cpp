// The text engine's line factory: a 100 KB text with 2,000 line feeds in one
// TextElement, made into lines one after another (createTextLine's native,
// each call given the line before). The block's collected text is kept
// between calls, so the run stays linear in the text.
// Goal: each run under 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/globals/text_engine.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_text_block_bench {

using namespace kestrune;
using avm2::Value;
namespace engine = avm2::globals::flash::text::engine;

constexpr int kLines = 2000;
constexpr std::size_t kBytes = 100 * 1024;

avm2::ClassObject engine_class(avm2::Context& cx, std::string_view name) {
  const avm2::Namespace package =
      avm2::Namespace::make(cx.mc, avm2::NamespaceKind::Namespace, cx.intern("flash.text.engine"), avm2::kMaxApiVersion);
  const Value cls = avm2::Domain::get_defined_value(cx, *cx.avm2.builtins_domain,
                                                    avm2::Multiname::qualified(package, cx.intern(name)))
                        .value();
  return *avm2::ClassObject::from(cls);
}

// 2,000 lines of equal length, each ending in a line feed, 100 KB in all.
std::string text_of_lines() {
  const std::size_t per_line = kBytes / kLines;
  std::string line(per_line - 1, 'x');
  line.push_back('\n');
  std::string text;
  for (int i = 0; i < kLines; ++i) text += line;
  return text;
}

void BM_TwoThousandLinesOfAHundredKilobytes(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(1, "file:///text_block.swf")).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  const std::string text = text_of_lines();
  for (auto _ : state) {
    int made = 0;
    player->with_context([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      const Value format = avm2::ClassObject::construct(cx, engine_class(cx, "ElementFormat"), {}).value();
      const Value element_args[] = {Value(AvmString::new_utf8(cx.mc, text)), format};
      const Value element = avm2::ClassObject::construct(cx, engine_class(cx, "TextElement"), element_args).value();
      const Value block_args[] = {element};
      const Value block = avm2::ClassObject::construct(cx, engine_class(cx, "TextBlock"), block_args).value();
      Value previous = Value::null();
      for (;;) {
        const Value args[] = {Value::null(), previous, Value(1000.0), Value(0.0), Value(false)};
        const auto line = engine::text_block::do_create_text_line(cx, block, args);
        if (!line || line->is_null()) break;
        previous = *line;
        ++made;
      }
    });
    if (made != kLines) state.SkipWithError("the text did not give one line per line feed");
  }
}
BENCHMARK(BM_TwoThousandLinesOfAHundredKilobytes)->Unit(benchmark::kMillisecond);

}  // namespace avm2_text_block_bench
