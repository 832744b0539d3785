// Formatted text: the HTML reader and writer and the CSS parser on inputs
// that grow, so that time can be checked to grow linearly.
//   ostrel_core_bench --benchmark_filter=Mixed      10,000 characters of mixed HTML
//   ostrel_core_bench --benchmark_filter=Nested     1 MB (and 2 MB) of nested tags
//   ostrel_core_bench --benchmark_filter=Condensed  100,000 (and 200,000) condensed paragraphs
//   ostrel_core_bench --benchmark_filter=Css        1 MB (and 2 MB) style sheets
#include <benchmark/benchmark.h>

#include <string>

#include "core/html/style_sheet.hpp"
#include "core/html/text_format.hpp"

namespace kestrune::html {
namespace html_bench {

wstr::WString text(const std::string& s) { return wstr::WStr::from_latin1(s).to_owned(); }

FormatSpans read(wstr::WStr html, bool condense = false) {
  return FormatSpans::from_html(html, TextFormat{}, nullptr, true, condense, 10);
}

// About `chars` characters of HTML in the shapes text fields hold.
std::string mixed_html(std::size_t chars) {
  std::string out;
  for (int i = 0; out.size() < chars; ++i) {
    out += "<p align=\"left\"><font face=\"Arial\" size=\"12\" color=\"#336699\">Line ";
    out += std::to_string(i);
    out += " <b>bold</b> <i>it &amp; alic</i> <a href=\"http://x\" target=\"_blank\">link</a></font>";
    out += "<textformat leftmargin=\"4\" tabstops=\"10,20\"><font size=\"+2\">big</font></textformat></p>";
  }
  return out;
}

void BM_FromHtmlMixed(benchmark::State& state) {
  const wstr::WString html = text(mixed_html(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(read(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * html.len());
}
BENCHMARK(BM_FromHtmlMixed)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

void BM_ToHtmlMixed(benchmark::State& state) {
  const FormatSpans fs = read(text(mixed_html(static_cast<std::size_t>(state.range(0)))));
  for (auto _ : state) benchmark::DoNotOptimize(fs.to_html());
  state.counters["spans"] = static_cast<double>(fs.spans.size());
}
BENCHMARK(BM_ToHtmlMixed)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

// 10,000 tab stops, then `bytes` of nested elements with a little text in each:
// every element and span shares the one tab-stop list.
void BM_FromHtmlNested(benchmark::State& state) {
  std::string html = "<textformat tabstops=\"";
  for (int i = 0; i < 10'000; ++i) html += std::to_string(i) + ",";
  html += "\">";
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  while (html.size() < bytes) html += "<b>x<i>y<font size=\"+1\">z";
  const wstr::WString input = text(html);
  for (auto _ : state) benchmark::DoNotOptimize(read(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * input.len());
}
BENCHMARK(BM_FromHtmlNested)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

void BM_FromHtmlCondensed(benchmark::State& state) {
  std::string html;
  for (std::int64_t i = 0; i < state.range(0); ++i) html += "<p>  a  b  </p> \n ";
  const wstr::WString input = text(html);
  for (auto _ : state) benchmark::DoNotOptimize(read(input, true));
}
BENCHMARK(BM_FromHtmlCondensed)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// "a:b:c;" declarations: every value stops at a ":" and looks ahead for a
// line break that never comes.
void BM_ParseCss(benchmark::State& state) {
  std::string css = "p{";
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  for (int i = 0; css.size() < bytes / 2; ++i) css += "a" + std::to_string(i % 100) + ":b:c;";
  css += "} /* rules */ ";
  for (int i = 0; css.size() < bytes; ++i) css += ".c" + std::to_string(i) + ", h1 {color: #FF0000; x: 1} ";
  const wstr::WString input = text(css);
  if (!StyleSheet::parse_css(input)) state.SkipWithError("the sheet does not parse");
  for (auto _ : state) benchmark::DoNotOptimize(StyleSheet::parse_css(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * input.len());
}
BENCHMARK(BM_ParseCss)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

}  // namespace html_bench
}  // namespace kestrune::html
