// Text fields laying out their text: mixed-format HTML set on a multiline
// wrapping field, and a long field laid out again after a one-character edit.
//   ostrel_core_bench --benchmark_filter=SetHtml   10,000 characters of HTML
//   ostrel_core_bench --benchmark_filter=Replace   1,000 lines, one character replaced
//   ostrel_core_bench --benchmark_filter=LongWord  one word of 100,000 characters, wrapped
#include <benchmark/benchmark.h>

#include <string>

#include "base/log.hpp"
#include "core/display_object/edit_text.hpp"
#include "text_fixture.hpp"

namespace kestrune {
namespace text_layout_bench {

using test::wtext;

// An empty version 10 movie: it only serves as the owner under which the font and the field's tag
// are registered, so no frame of it ever runs.
std::shared_ptr<const SwfMovie> movie() {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = 10;
  return movie;
}

// About `chars` characters of text in HTML of several formats.
std::string mixed_html(std::size_t chars) {
  std::string out;
  std::size_t text = 0;
  for (int i = 0; text < chars; ++i) {
    const std::string line = "Line " + std::to_string(i);
    out += "<p align=\"" +
           std::string(i % 3 == 0   ? "left"
                       : i % 3 == 1 ? "center"
                                    : "justify") +
           "\"><font face=\"Fixed\" size=\"12\">" + line +
           " <b>bold words</b> and <i>italic ones</i>\t<font size=\"16\">bigger</font> text to wrap</font></p>";
    text += line.size() + 48;
  }
  return out;
}

// One text field in its own arena. The default initializer of `swf` runs before the constructor's
// body, which needs the movie for both the font and the tag.
struct Field {
  test::TextArena fx;
  std::shared_ptr<const SwfMovie> swf = movie();

  explicit Field(std::uint16_t flags, std::int32_t width = 4000) {
    // The filter is global and stays off after the field is gone; log output would otherwise count
    // in the timings.
    base::log::set_filter(base::log::Filter::parse("off"));
    fx.add_font(swf, 1, "Fixed");
    fx.run([&](html::LayoutContext& ctx, test::TextRoot& root) {
      swf::DefineEditText tag;
      tag.bounds = swf::Rectangle{swf::Twips(0), swf::Twips(width), swf::Twips(0), swf::Twips(4000)};
      // HAS_FONT makes the tag's font_id count, and that id must match the one given to add_font
      // above. The name "Fixed" is what the HTML's face attribute asks for.
      tag.flags = flags | swf::EditTextFlag::HAS_FONT | swf::EditTextFlag::USE_OUTLINES;
      tag.font_id = 1;
      // In twips, 20 to a pixel: 240 is 12 pixels, and the default width of 4000 is 200 pixels.
      tag.height = swf::Twips(240);
      // The root keeps the field reachable between arena runs, and with() finds it as the first
      // kept object.
      root.kept.push_back(EditText::from_swf_tag(ctx, swf, tag).as_display_object());
    });
  }

  template <class F>
  void with(F&& f) {
    fx.run([&](html::LayoutContext& ctx, test::TextRoot& root) { f(ctx, EditText::expect(root.kept.front())); });
  }
};

constexpr std::uint16_t WRAPPING = swf::EditTextFlag::MULTILINE | swf::EditTextFlag::WORD_WRAP |
                                   swf::EditTextFlag::READ_ONLY;

void BM_SetHtmlMixed(benchmark::State& state) {
  Field field(WRAPPING | swf::EditTextFlag::HTML);
  const std::string html = mixed_html(static_cast<std::size_t>(state.range(0)));
  // Two texts in turn, so that no call is skipped as unchanged.
  const wstr::WString texts[] = {wtext(html), wtext(html + "!")};
  std::size_t lines = 0;
  int turn = 0;
  for (auto _ : state) {
    field.with([&](html::LayoutContext& ctx, EditText text) {
      // The flip comes before the index, so the first pass sets texts[1], the second texts[0].
      text.set_html_text(ctx, texts[turn ^= 1]);
      lines = text.data().layout.lines.size();
    });
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["chars"] = 0;
  field.with([&](html::LayoutContext&, EditText text) { state.counters["chars"] = text.text().len(); });
}
BENCHMARK(BM_SetHtmlMixed)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_ReplaceOneCharacter(benchmark::State& state) {
  Field field(WRAPPING);
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += "line " + std::to_string(i) + " of a long field of text\r";
  // Filled once, outside the timed loop, which then measures the edits alone.
  field.with([&](html::LayoutContext& ctx, EditText edit) { edit.set_text(ctx, wtext(text)); });
  const wstr::WString letters[] = {wtext("x"), wtext("y")};
  int turn = 0;
  for (auto _ : state) {
    field.with([&](html::LayoutContext& ctx, EditText edit) { edit.replace_text(ctx, 2, 3, letters[turn ^= 1]); });
  }
  field.with([&](html::LayoutContext&, EditText edit) {
    state.counters["lines"] = static_cast<double>(edit.data().layout.lines.size());
  });
}
BENCHMARK(BM_ReplaceOneCharacter)->Arg(1'000)->Arg(2'000)->Unit(benchmark::kMillisecond);

void BM_LongWordWrapped(benchmark::State& state) {
  // 600 twips are 30 pixels, and the word has no space to break at, so wrapping has to split it
  // inside.
  Field field(WRAPPING, 600);
  const wstr::WString words[] = {wtext(std::string(static_cast<std::size_t>(state.range(0)), 'x')),
                                 wtext(std::string(static_cast<std::size_t>(state.range(0)), 'y'))};
  int turn = 0;
  for (auto _ : state) {
    field.with([&](html::LayoutContext& ctx, EditText edit) { edit.set_text(ctx, words[turn ^= 1]); });
  }
}
BENCHMARK(BM_LongWordWrapped)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace text_layout_bench
}  // namespace kestrune
