// Channel operations between stores: channel copies, palette maps, merges,
// threshold tests, and the comparison of two stores.
#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "access.hpp"
#include "base/fatal.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "paired_regions.hpp"

namespace kestrune::bitmap::operations {

namespace {

constexpr std::pair<std::string_view, ThresholdOperation> THRESHOLD_OPERATIONS[] = {
    {"==", ThresholdOperation::Equal},       {"!=", ThresholdOperation::NotEqual},
    {"<", ThresholdOperation::LessThan},     {"<=", ThresholdOperation::LessThanOrEqual},
    {">", ThresholdOperation::GreaterThan},  {">=", ThresholdOperation::GreaterThanOrEqual},
};

// Calls `f(compare)` with the comparison of the operation, so that the
// per-pixel loop is built once for each.
template <class F>
decltype(auto) with_comparison(ThresholdOperation operation, F&& f) {
  switch (operation) {
    case ThresholdOperation::Equal: return f(std::equal_to<std::uint32_t>());
    case ThresholdOperation::NotEqual: return f(std::not_equal_to<std::uint32_t>());
    case ThresholdOperation::LessThan: return f(std::less<std::uint32_t>());
    case ThresholdOperation::LessThanOrEqual: return f(std::less_equal<std::uint32_t>());
    case ThresholdOperation::GreaterThan: return f(std::greater<std::uint32_t>());
    case ThresholdOperation::GreaterThanOrEqual: return f(std::greater_equal<std::uint32_t>());
  }
  // Reached only by a value outside the enumeration, which is then treated as equality.
  return f(std::equal_to<std::uint32_t>());
}

// The channel a flag names, or none unless it is exactly one of the four.
std::uint32_t* channel_named(Channels& channels, std::uint32_t flag) {
  switch (static_cast<Channel>(flag)) {
    case Channel::Red: return &channels.r;
    case Channel::Green: return &channels.g;
    case Channel::Blue: return &channels.b;
    case Channel::Alpha: return &channels.a;
  }
  return nullptr;
}

// The common frame of the channel operations: the paired clip, then
// `word(destination word, source word, transparent destination)` for every
// pixel pair in order, the whole destination region recorded.
template <class Word>
void map_pixels(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                Point point, Word&& word) {
  // The clip leaves two regions of matching pixels inside both stores. When nothing is left, the
  // destination is neither written nor marked as changed.
  const paired::Regions regions = paired::clamp(destination, source, rect, point);
  if (regions.is_empty()) return;
  access::write_from(
      context, destination,
      [&](BitmapData& to, const BitmapData& from) {
        const bool transparent = to.transparent();
        paired::for_each_row(to, from, regions, [&](std::uint32_t* out, const std::uint32_t* in, std::uint32_t n) {
          // The old destination word is passed in before it is replaced, so an operation can mix
          // the two or return it unchanged. The region is reported as written either way.
          for (std::uint32_t i = 0; i < n; ++i) out[i] = word(out[i], in[i], transparent);
        });
        return std::optional(regions.destination);
      },
      access::Source{source, regions.source});
}

// A table entry is a whole ARGB word and may feed any channel. Without a table the index is moved
// to its own channel's place: red 0x80 with shift 16 gives 0x00800000.
std::uint32_t entry(const std::optional<PaletteTable>& table, std::uint32_t index, int identity_shift) {
  return table ? (*table)[index] : index << identity_shift;
}

}  // namespace

void copy_channel(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                  Point point, std::uint32_t source_channel, std::uint32_t destination_channel) {
  map_pixels(context, destination, source, rect, point, [&](std::uint32_t to, std::uint32_t from, bool transparent) {
    // Stored colours are scaled by alpha, so both pixels are unpremultiplied first. Replacing the
    // alpha byte of a stored word directly would leave its colours scaled by the old alpha.
    Channels d = unpremultiplied_channels(to);
    Channels s = unpremultiplied_channels(from);
    const std::uint32_t* value = channel_named(s, source_channel);
    // An unusable source flag writes 0 to the target channel, while an unusable destination flag
    // leaves all channels as they were.
    if (std::uint32_t* target = channel_named(d, destination_channel)) *target = value ? *value : 0;
    // An opaque destination gets alpha 255 here, so a copy into its alpha channel has no effect.
    return premultiplied_word(d, transparent ? d.a : 255);
  });
}

void palette_map(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                 Point point, const PaletteTables& tables) {
  map_pixels(context, destination, source, rect, point, [&](std::uint32_t, std::uint32_t from, bool transparent) {
    const Channels s = unpremultiplied_channels(from);
    // The four entries are added, not merged bit by bit, so carries pass between channels: a red
    // entry of 0x80 plus an untabled blue of 0x80 gives 0x100, one step of green.
    const std::uint32_t argb = entry(tables.red, s.r, 16) + entry(tables.green, s.g, 8) +
                               entry(tables.blue, s.b, 0) + entry(tables.alpha, s.a, 24);
    // An opaque store stays opaque whatever the alpha table gives.
    return store_argb(argb, transparent);
  });
}

void merge(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect, Point point,
           MergeMultipliers multipliers) {
  // Limiting the multipliers to 0 to 256 keeps 256 - k in mix from wrapping in unsigned
  // arithmetic.
  const auto clamped = [](std::int32_t m) { return static_cast<std::uint32_t>(std::clamp(m, 0, 256)); };
  const Channels m{clamped(multipliers.red), clamped(multipliers.green), clamped(multipliers.blue),
                   clamped(multipliers.alpha)};
  map_pixels(context, destination, source, rect, point, [&](std::uint32_t to, std::uint32_t from, bool transparent) {
    const Channels d = unpremultiplied_channels(to);
    const Channels s = unpremultiplied_channels(from);
    // A weighted mean in 256ths: source 200, destination 100 and k = 64 give (12800 + 19200) >> 8
    // = 125. With k = 256 the result is exactly the source, with k = 0 exactly the destination.
    const auto mix = [](std::uint32_t sc, std::uint32_t dc, std::uint32_t k) { return (sc * k + dc * (256 - k)) >> 8; };
    // The alpha slot is a placeholder, since premultiplied_word takes alpha as its second
    // argument.
    const Channels out{mix(s.r, d.r, m.r), mix(s.g, d.g, m.g), mix(s.b, d.b, m.b), 0};
    return premultiplied_word(out, transparent ? mix(s.a, d.a, m.a) : 255);
  });
}

std::optional<ThresholdOperation> threshold_operation_from_wstr(wstr::WStr text) {
  for (const auto& [name, operation] : THRESHOLD_OPERATIONS) {
    // The whole text has to match, so surrounding spaces or an unknown operator give no operation.
    if (text == wstr::WStr::from_latin1(name)) return operation;
  }
  return std::nullopt;
}

std::uint32_t threshold(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                        Point point, const ThresholdTest& test) {
  // Both sides are masked, so bits outside the mask cannot decide the test: mask 0xFF000000 with
  // threshold 0x80123456 compares alpha alone against 0x80000000.
  const std::uint32_t wanted = test.threshold & test.mask;
  // Counts replaced pixels only, not those copied from the source, and stays 0 when the clip is
  // empty.
  std::uint32_t replaced = 0;
  with_comparison(test.operation, [&](auto compare) {
    map_pixels(context, destination, source, rect, point, [&](std::uint32_t to, std::uint32_t from, bool transparent) {
      // The comparison is unsigned, so a word with alpha 0x80 or more ranks high instead of
      // turning negative.
      if (compare(premultiplied_argb(from) & test.mask, wanted)) {
        ++replaced;
        return store_argb(test.colour, transparent);
      }
      if (!test.copy_source) return to;
      // A copied word keeps its premultiplied colour; an opaque store stays opaque.
      return transparent ? from : from | 0xFF000000u;
    });
  });
  return replaced;
}

base::Result<std::optional<BitmapDataWrapper>, NewBitmapError> compare(BitmapContext& context, BitmapDataWrapper first,
                                                                       BitmapDataWrapper second) {
  // Pending GPU results are brought in before the read borrows are taken, because the spans below
  // look straight at the CPU words.
  first.sync(context.renderer);
  second.sync(context.renderer);
  const auto a = first.read();
  const auto b = second.read();
  // Equal sizes are the caller's duty. The scan uses one index for both stores, so a smaller
  // second store would be read past its end.
  if (a->width() != b->width() || a->height() != b->height()) base::fatal("BitmapData.compare of stores of two sizes");
  const auto difference = [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
    const Channels p = unpremultiplied_channels(x);
    const Channels q = unpremultiplied_channels(y);
    // With equal colours the alpha difference, modulo 256, fills all four bytes: 0x10 against 0x20
    // gives 0xF0F0F0F0, which is white at alpha 0xF0 in stored form. Identical pixels give 0, the
    // value the scan below looks for.
    if (p.r == q.r && p.g == q.g && p.b == q.b) return ((p.a - q.a) & 0xFF) * 0x01010101u;
    // Once a colour differs, alpha is ignored and each channel wraps, so 10 - 20 gives 246. Alpha
    // 255 keeps this result from ever being 0.
    return pack((p.r - q.r) & 0xFF, (p.g - q.g) & 0xFF, (p.b - q.b) & 0xFF, 255);
  };
  const std::span<const std::uint32_t> xs = a->pixels();
  const std::span<const std::uint32_t> ys = b->pixels();
  std::size_t first_difference = 0;
  // The matching prefix is scanned first, so that two equal stores are answered without an
  // allocation.
  while (first_difference < xs.size() && difference(xs[first_difference], ys[first_difference]) == 0) {
    ++first_difference;
  }
  // No difference, which includes two stores without pixels, is reported as no bitmap and not as
  // an error.
  if (first_difference == xs.size()) return std::optional<BitmapDataWrapper>();
  auto made = BitmapData::new_filled(context.mc, a->width(), a->height(), true, 0);
  if (!made) return std::unexpected(made.error());
  const std::span<std::uint32_t> out = made->pixels_mut();
  // Pixels before the first difference already hold the transparent fill, so the loop can start
  // there.
  for (std::size_t i = first_difference; i < xs.size(); ++i) out[i] = difference(xs[i], ys[i]);
  return std::optional(BitmapDataWrapper::make(context.mc, std::move(*made)));
}

}  // namespace kestrune::bitmap::operations
