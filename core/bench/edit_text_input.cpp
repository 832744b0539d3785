// Text fields under typing and binding: one character typed into a bound
// field of a thousand lines (relayout, the variable written, "onChanged"
// broadcast), and fields whose variables never bind, placed and removed one
// after another, which must stay linear in their number.
#include <benchmark/benchmark.h>

#include <string>

#include "core/avm1/display_list_host.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "one_frame_movie.hpp"
#include "text_fixture.hpp"

namespace edit_text_input_bench {

using namespace kestrune;

DisplayObject root_of(UpdateContext& context) { return *context.display_stage->get().children->child_at_depth(0); }

constexpr std::uint16_t FONT_ID = 1;

// The tests' font of fixed advances, as character 1 of the root's movie.
void add_font(UpdateContext& context) {
  const auto movie = root_of(context).get().movie;
  const auto tag = test::fixed_font_tag(FONT_ID, "Fixed");
  const font::Font font = font::Font::from_swf_tag(context.mc, tag, movie->encoding, font::FontType::Embedded);
  context.library.library_for_movie_mut(movie).register_character(
      FONT_ID,
      Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Fixed", false, false}, .font_object = font});
}

// An input field in the fixed font showing `variable`, placed on the root
// as the timeline does.
DisplayObject place_field(UpdateContext& context, std::string_view variable, const std::string& text,
                          std::int32_t depth) {
  using F = swf::EditTextFlag;
  swf::DefineEditText tag;
  tag.bounds = swf::Rectangle{swf::Twips(0), swf::Twips(4000), swf::Twips(0), swf::Twips(4000)};
  tag.flags = F::MULTILINE | F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES;
  tag.font_id = FONT_ID;
  tag.height = swf::Twips(240);
  tag.initial_text = swf::SwfStr::from_view(text);
  tag.variable_name = swf::SwfStr::from_view(variable);
  html::LayoutContext layout = edit_text_player::layout_context(context);
  const DisplayObject root = root_of(context);
  const DisplayObject field = EditText::from_swf_tag(layout, root.get().movie, tag).instantiate(context.mc);
  DisplayContext display = display_object::display_context(context);
  display_object::replace_at_depth(display, root, field, depth);
  display_object::post_instantiation(display, field);
  return field;
}

void BM_TypeOneCharacterIntoABoundThousandLineField(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(kestrune::testing::one_frame_movie(50, 8)).build();
  auto player = lock_player_or_die(*handle);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "a line of text\r";
  std::optional<DisplayObject> field;
  player->with_context([&](UpdateContext& context) {
    add_font(context);
    field = place_field(context, "_root.v", text, 1);
  });
  for (auto _ : state) {
    player->with_context([&](UpdateContext& context) {
      const EditText edit = EditText::expect(*field);
      const std::uint32_t end = edit.text().len();
      edit.set_selection(context.mc, TextSelection{end - 1, end, {}});
      edit_text_player::text_input(context, edit, "x");
    });
  }
}
BENCHMARK(BM_TypeOneCharacterIntoABoundThousandLineField)->Unit(benchmark::kMillisecond);

void BM_UnbindableFieldsPlacedAndRemoved(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    PlayerHandle handle = PlayerBuilder().with_movie(kestrune::testing::one_frame_movie(50, 8)).build();
    auto player = lock_player_or_die(*handle);
    player->with_context([](UpdateContext& context) { add_font(context); });
    state.ResumeTiming();
    // One update each, as frames would place them, so that collection keeps
    // up and only the unbound list could carry work from one to the next.
    for (int i = 0; i < count; ++i) {
      player->with_context([&](UpdateContext& context) {
        DisplayContext display = display_object::display_context(context);
        const DisplayObject field = place_field(context, "nowhere.v", "", 1);
        display_object::remove_child(display, root_of(context), field);
        benchmark::DoNotOptimize(context.display.unbound_text_fields.size());
      });
    }
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_UnbindableFieldsPlacedAndRemoved)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace edit_text_input_bench
