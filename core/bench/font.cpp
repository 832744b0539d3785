// The glyph walk of text runs: measuring 100,000 characters with an embedded
// DefineFont3 font (kerning pairs applied) and with a font file (its kern
// table searched for every pair). The budget is 10 ms per run.
//   ostrel_core_bench --benchmark_filter=Evaluate
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "core/font/font.hpp"
#include "core/font/font_set.hpp"
#include "gc/arena.hpp"
#include "render/null_backend.hpp"

namespace kestrune::font {
namespace font_bench {

// Times the measuring of a long text run, once with a font built in memory from a tag and once
// with a font file read from disk. Each benchmark makes its font and a set of that one font inside
// a mutate call, then passes the set to run_benchmark, which owns the timing loop, so loading is
// not timed. The fonts are locals that the root does not hold, so the run has to finish within the
// same mutate call.
constexpr std::size_t RUN_LENGTH = 100'000;

struct Root {
  std::vector<Font> fonts;
  void trace(gc::Tracer& tracer) const { tracer.trace(fonts); }
};

wstr::WString sample_text() {
  static const std::string_view words = "The quick brown fox jumps over the lazy dog. AVATAR Wavy Type, 0123456789! ";
  wstr::WString out;
  while (out.len() < RUN_LENGTH) out.push_str(wstr::WStr::from_latin1(words));
  // The phrase has 75 characters, so the loop stops after 1,334 copies at 100,050, and the slice
  // drops the last 50. The result is copied because the slice refers to the local string.
  return out.as_wstr().slice(0, RUN_LENGTH).to_owned();
}

// Every printable ASCII character, with kerning pairs among the capitals.
swf::DefineFont2 define_font3() {
  swf::DefineFont2 tag;
  // Version 3 glyph coordinates are 20 times finer than those of DefineFont2, hence the large
  // ascent, advances and edges.
  tag.version = 3;
  tag.name = swf::SwfStr::from_view("Bench");
  swf::FontLayout layout{.ascent = 18000, .descent = 4000, .leading = 0, .kerning = {}};
  for (std::uint16_t c = 32; c < 127; ++c) {
    swf::StyleChangeData start;
    start.move_to = swf::Point{};
    start.fill_style_1 = 1;
    // Advances differ by character, 8,650 for 'A' (65) for instance, and the largest, 9,260 for
    // code 126, still fits 16 bits.
    swf::Glyph glyph{.shape_records = {}, .code = c, .advance = static_cast<std::int16_t>(8000 + c * 10), .bounds = {}};
    glyph.shape_records.emplace_back(swf::StyleChange(std::move(start)));
    glyph.shape_records.emplace_back(swf::StraightEdge{{swf::Twips(9000), swf::Twips(0)}});
    glyph.shape_records.emplace_back(swf::StraightEdge{{swf::Twips(0), swf::Twips(9000)}});
    tag.glyphs.push_back(std::move(glyph));
    // Adds 26 x 26 = 676 pairs, ordered by left and then right character; other left characters
    // add none. In each full copy of the sample only the five pairs within "AVATAR" match.
    for (std::uint16_t r = 'A'; r <= 'Z'; ++r)
      if (c >= 'A' && c <= 'Z') layout.kerning.push_back({c, r, swf::Twips(-300)});
  }
  tag.layout = std::move(layout);
  return tag;
}

void run_benchmark(benchmark::State& state, const FontSet& set, bool kerning) {
  const wstr::WString text = sample_text();
  const EvalParameters params{.height = 240, .letter_spacing = 10, .kerning = kerning};
  for (auto _ : state) {
    // Reset for each run, as RunWidth writes its result through this pointer.
    std::int32_t width = 0;
    set.evaluate(text, render::Transform{}, params, RunWidth{&width});
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * text.len());
}

void BM_EvaluateDefineFont3(benchmark::State& state) {
  render::NullRenderer backend(render::ViewportDimensions{550, 400, 1.0});
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root&) {
    const Font font = Font::from_swf_tag(mc, backend, define_font3(), SwfEncoding::Utf8, FontType::Embedded);
    run_benchmark(state, *FontSet::make({font}), true);
  });
}
BENCHMARK(BM_EvaluateDefineFont3)->Unit(benchmark::kMillisecond);

void BM_EvaluateDejaVuSansKerned(benchmark::State& state) {
  // If the file cannot be opened, the stream yields nothing and the vector is empty, not null.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root&) {
    const auto font = Font::from_font_file(
        mc, FontDescriptor::from_parts(wstr::WStr::from_latin1("DejaVu Sans"), false, false), bytes, 0,
        FontType::Device);
    // Returns before run_benchmark, so the timing loop is not entered once the error is set.
    if (!font) {
      state.SkipWithError("DejaVuSans.ttf did not load");
      return;
    }
    run_benchmark(state, *FontSet::make({*font}), true);
  });
}
BENCHMARK(BM_EvaluateDejaVuSansKerned)->Unit(benchmark::kMillisecond);

}  // namespace font_bench
}  // namespace kestrune::font
