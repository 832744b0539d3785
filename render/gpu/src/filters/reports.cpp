/*
 * Writes a warning for filters that cannot be drawn, at most once for each kind.
 * report_unsupported_filter asks first_filter_report whether the kind's name is new, and only then
 * builds the longer text with the filter's fields. The names already reported are kept for the
 * life of the process and shared by all threads.
 */
#include "render/gpu/filters/reports.hpp"

#include <fmt/format.h>

#include <array>
#include <mutex>
#include <set>
#include <variant>

#include "base/log.hpp"
#include "render/gpu/log_targets.hpp"

namespace render::gpu {
namespace {

// Indexed by filter.kind(), so the order must follow the kinds. The assertion below catches a
// missing name but not two that are swapped.
constexpr std::array<std::string_view, 10> kKindNames = {
    "BevelFilter",      "BlurFilter", "ColorMatrixFilter",   "ConvolutionFilter",  "DisplacementMapFilter",
    "DropShadowFilter", "GlowFilter", "GradientBevelFilter", "GradientGlowFilter", "ShaderFilter"};
static_assert(kKindNames.size() == std::variant_size_v<FilterVariant>);

// Movie data sets these lengths; a log line shows no more than this many items.
constexpr std::size_t kMaxListed = 16;

// Twenty items print as the first 16 followed by ", ... (20 in all)"; an empty vector prints as
// "[]".
template <class T, class Format>
std::string list(const std::vector<T>& items, Format format) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size() && i < kMaxListed; ++i) {
    if (i > 0) out += ", ";
    out += format(items[i]);
  }
  if (items.size() > kMaxListed) out += fmt::format(", ... ({} in all)", items.size());
  return out + "]";
}

std::string color(swf::Color c) { return fmt::format("Color {{ r: {}, g: {}, b: {}, a: {} }}", c.r, c.g, c.b, c.a); }

std::string gradient_fields(const GradientFilter& f) {
  const std::string colors = list(f.colors, [](const swf::GradientRecord& r) {
    return fmt::format("GradientRecord {{ ratio: {}, color: {} }}", r.ratio, color(r.color));
  });
  // The width of 4 in the flags format counts the 0x prefix, so flags of 5 print as 0x05.
  return fmt::format("colors: {}, blur_x: {}, blur_y: {}, angle: {}, distance: {}, strength: {}, flags: {:#04x}",
                     colors, f.blur_x.to_f64(), f.blur_y.to_f64(), f.angle.to_f64(), f.distance.to_f64(),
                     f.strength.to_f64(), f.flags);
}

}  // namespace

std::string_view filter_kind_name(const Filter& filter) { return kKindNames[filter.kind()]; }

// Only convolution and the two gradient kinds list their fields. The gradient kinds share one
// field list, so the kind name in front is what tells them apart.
std::string filter_debug_form(const Filter& filter) {
  std::string fields;
  if (const auto* f = std::get_if<ConvolutionFilter>(&filter)) {
    fields = fmt::format(
        "num_matrix_rows: {}, num_matrix_cols: {}, matrix: {}, divisor: {}, bias: {}, default_color: {}, flags: "
        "{:#04x}",
        f->num_matrix_rows, f->num_matrix_cols, list(f->matrix, [](float v) { return fmt::format("{}", v); }),
        f->divisor, f->bias, color(f->default_color), f->flags);
  } else if (const auto* f = std::get_if<GradientGlowFilter>(&filter)) {
    fields = gradient_fields(*f);
  } else if (const auto* f = std::get_if<GradientBevelFilter>(&filter)) {
    fields = gradient_fields(*f);
  } else {
    // The kinds drawn here are never reported; their name is enough.
    return fmt::format("{} {{ .. }}", filter_kind_name(filter));
  }
  return fmt::format("{} {{ {} }}", filter_kind_name(filter), fields);
}

bool first_filter_report(std::string_view key) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> reported;
  std::lock_guard lock(mutex);
  // emplace reports whether the key was inserted, so the test and the marking are one step under
  // the lock and just one caller gets true for a key.
  return reported.emplace(key).second;
}

void report_unsupported_filter(const Filter& filter) {
  // The key is the kind alone: a second convolution filter with another matrix is not logged.
  if (first_filter_report(filter_kind_name(filter))) {
    base::log::warn(LOG_TARGET_FILTERS, "Unsupported filter {}", filter_debug_form(filter));
  }
}

}  // namespace render::gpu
