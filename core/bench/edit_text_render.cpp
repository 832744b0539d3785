// Drawing a text field of 100,000 lines scrolled to the middle: only the
// lines in view may cost anything.
#include <benchmark/benchmark.h>

#include <string>

#include "core/display_object/edit_text.hpp"
#include "core/display_object/render_context.hpp"
#include "render/null_backend.hpp"
#include "text_fixture.hpp"

namespace edit_text_render_bench {

using namespace kestrune;

// Times one render_self call per iteration on a text field whose text is far taller than its box.
// The font, the tag and the long string are prepared first; the field is then built, kept in the
// root and scrolled inside arena.run, all before the loop starts. The loop therefore pays for
// drawing and not for building the field.
void BM_RenderLongFieldScrolledToTheMiddle(benchmark::State& state) {
  test::TextArena arena;
  auto made = std::make_shared<SwfMovie>();
  made->header.header.version = 8;
  const std::shared_ptr<const SwfMovie> movie = made;
  arena.add_font(movie, 1, "Fixed");
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "line\r";
  using F = swf::EditTextFlag;
  swf::DefineEditText tag;
  tag.bounds = swf::Rectangle{swf::Twips(0), swf::Twips(4000), swf::Twips(0), swf::Twips(4000)};
  tag.flags = F::MULTILINE | F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES;
  // Must equal the id passed to add_font, and the field must be made with the same movie, for the
  // text to use that font.
  tag.font_id = 1;
  tag.height = swf::Twips(240);
  tag.initial_text = swf::SwfStr::from_view(text);
  render::NullRenderer backend{render::ViewportDimensions{}};
  arena.run([&](html::LayoutContext& ctx, test::TextRoot& root) {
    const EditText field = EditText::from_swf_tag(ctx, movie, tag);
    root.kept.push_back(field.as_display_object());
    field.set_scroll(ctx.mc, 50'000.0);
    std::size_t drawn = 0;
    for (auto _ : state) {
      // A new list for each iteration keeps commands from piling up, so the count read below
      // belongs to one render.
      render::CommandList commands;
      render::TransformStack transforms;
      RenderContext context{.commands = commands, .backend = backend, .transforms = transforms};
      // This view of 550 x 400 pixels, at 20 twips a pixel, contains the whole 200 x 200 field, so
      // the view does not cut the field down.
      context.view_bounds = swf::Rectangle{swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)};
      field.render_self(context);
      drawn = commands.commands().size();
      benchmark::DoNotOptimize(drawn);
    }
    state.counters["commands"] = static_cast<double>(drawn);
  });
}
BENCHMARK(BM_RenderLongFieldScrolledToTheMiddle)->Unit(benchmark::kMicrosecond);

}  // namespace edit_text_render_bench
