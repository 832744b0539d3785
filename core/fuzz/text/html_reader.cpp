// The HTML reader of text fields (and the XML pull parser under it) on any
// bytes, narrow or wide, with every flag and version; what it reads is written
// back, which exercises the writer on the spans the reader makes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/log.hpp"
#include "core/html/text_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (base::log::set_filter(base::log::Filter::parse("off")), true);
  (void)quiet;
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t version = data[1];
  data += 2;
  size -= 2;
  using kestrune::html::FormatSpans;
  using kestrune::html::TextFormat;
  TextFormat format;
  if (flags & 8) format.size = 12;
  std::vector<std::uint16_t> units;
  wstr::WStr html = wstr::WStr::from_bytes({data, size});
  if (flags & 4) {
    units.resize(size / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
    html = wstr::WStr::from_wide(std::span<const std::uint16_t>(units));
  }
  const FormatSpans spans = FormatSpans::from_html(html, format, nullptr, flags & 1, flags & 2, version);
  std::uint64_t total = 0;
  for (const auto& span : spans.spans) total += span.span_length;
  if (total != spans.text.len() || spans.spans.empty()) __builtin_trap();
  (void)spans.to_html();
  return 0;
}
