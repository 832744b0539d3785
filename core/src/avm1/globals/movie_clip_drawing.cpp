// MovieClip's drawing members: fills, strokes and path steps a script hands
// the clip's drawing. The style rules are the drawing library's; what differs
// here is how this machine reads its arguments: alphas are percentages,
// gradients come from three parallel list objects whose bad entries refuse
// the whole call, a scale mode's names mean the other axis, and a failed
// name conversion falls back to the default instead of throwing.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/log.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/matrix.hpp"
#include "core/avm1/value_debug.hpp"
#include "core/display_object/clip_drawing.hpp"
#include "core/drawing/graphics_styles.hpp"
#include "movie_clip_access.hpp"
#include "render/numeric.hpp"

namespace kestrune::avm1::globals::movie_clip {

namespace {

namespace styles = kestrune::graphics;

constexpr std::string_view kDrawingLog = "kestrune_core::avm1::globals::movie_clip";

using args::at;

// A scale mode names the axis the stroke keeps its width along.
constexpr styles::NamedValue<styles::ScaleMode> kScaleModes[] = {
    {"none", {false, false}}, {"vertical", {true, false}}, {"horizontal", {false, true}}};

// Percent, clamped to 0..100, through a 32-bit float to a byte (NaN 0):
// 50 gives 127.
std::uint8_t percent_alpha(double percent) {
  if (std::isnan(percent)) return 0;
  const float fraction = static_cast<float>(std::clamp(percent, 0.0, 100.0)) / 100.0f;
  return static_cast<std::uint8_t>(std::clamp(fraction * 255.0f, 0.0f, 255.0f));
}

Result<std::uint32_t> rgb_of(Activation& activation, Value value) {
  return args::to_uint32(OSTREL_TRY(value.to_number(activation)));
}

Result<std::uint8_t> alpha_of(Activation& activation, Value value) {
  return percent_alpha(OSTREL_TRY(value.to_number(activation)));
}

Result<swf::Twips> twips_of(Activation& activation, Value value) {
  return render::pixels_to_twips_trunc(OSTREL_TRY(value.to_number(activation)));
}

// A name argument; a conversion that throws counts as no name.
std::optional<wstr::WStr> name_of(Activation& activation, Value value) {
  const auto name = value.to_string(activation);
  if (!name) return std::nullopt;
  return name->as_wstr();
}

// The clip's drawing, its caches and its ancestors' marked stale.
Drawing& drawing_of(Activation& activation, const ClipAccess& access) {
  return kestrune::movie_clip::drawing_for_edit(activation.mc(), access.object());
}

// The records of three parallel lists, or none (after a warning) when their
// lengths differ or a ratio lies outside -1 < ratio < 256.
Result<std::optional<std::vector<swf::GradientRecord>>> gradient_records(Activation& activation,
                                                                         std::string_view method, Object colors,
                                                                         Object alphas, Object ratios) {
  using Records = std::optional<std::vector<swf::GradientRecord>>;
  const auto n = static_cast<std::uint32_t>(OSTREL_TRY(avm1::length(activation, colors)));
  const auto alphas_n = static_cast<std::uint32_t>(OSTREL_TRY(avm1::length(activation, alphas)));
  const auto ratios_n = static_cast<std::uint32_t>(OSTREL_TRY(avm1::length(activation, ratios)));
  if (n != alphas_n || n != ratios_n) {
    base::log::warn(kDrawingLog, "{} received different sized arrays for colors, alphas and ratios", method);
    return Records();
  }
  // Any object's length is read, so a script can name billions of records.
  std::uint32_t count = n;
  if (count > styles::kMaxGradientRecords) {
    base::log::warn(kDrawingLog, "{} received {} gradient records and keeps the first {}", method, n,
                    styles::kMaxGradientRecords);
    count = styles::kMaxGradientRecords;
  }
  std::vector<swf::GradientRecord> records;
  records.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto index = static_cast<std::int32_t>(i);
    const std::uint32_t rgb = OSTREL_TRY(rgb_of(activation, avm1::get_element(activation, colors, index)));
    const std::uint8_t alpha = OSTREL_TRY(alpha_of(activation, avm1::get_element(activation, alphas, index)));
    const double ratio = OSTREL_TRY(avm1::get_element(activation, ratios, index).to_number(activation));
    if (ratio <= -1.0 || ratio >= 256.0) {
      base::log::warn(kDrawingLog, "{} received an invalid ratio value {}", method, ratio);
      return Records();
    }
    const auto ratio_byte = std::isnan(ratio) ? std::uint8_t{0}
                                              : static_cast<std::uint8_t>(std::clamp(ratio, 0.0, 255.0));
    records.push_back(swf::GradientRecord{ratio_byte, styles::rgb_color(rgb, alpha)});
  }
  return Records(std::move(records));
}

// The gradient of type, colours, alphas, ratios, matrix, spread,
// interpolation and focal point; none when a check refused it (logged).
Result<std::optional<swf::FillStyle>> gradient_fill(Activation& activation, std::span<const Value> args,
                                                    std::string_view method) {
  using Fill = std::optional<swf::FillStyle>;
  const auto type_name = OSTREL_TRY(args[0].to_string(activation));
  const auto type = styles::lookup_name<styles::GradientType>(styles::kGradientTypes, type_name.as_wstr());
  if (!type) {
    base::log::warn(kDrawingLog, "{} received invalid fill type {}", method, value_debug(args[0]));
    return Fill();
  }
  const Object colors = OSTREL_TRY(args[1].coerce_to_object(activation));
  const Object alphas = OSTREL_TRY(args[2].coerce_to_object(activation));
  const Object ratios = OSTREL_TRY(args[3].coerce_to_object(activation));
  auto records = OSTREL_TRY(gradient_records(activation, method, colors, alphas, ratios));
  if (!records) return Fill();
  const Object matrix_object = OSTREL_TRY(args[4].coerce_to_object(activation));
  swf::Gradient gradient;
  gradient.matrix = styles::gradient_matrix(OSTREL_TRY(matrix::gradient_object_to_matrix(activation, matrix_object)));
  gradient.records = std::move(*records);
  if (args.size() > 5)
    if (const auto name = name_of(activation, args[5])) gradient.spread = styles::parse_spread(*name);
  if (args.size() > 6)
    if (const auto name = name_of(activation, args[6])) gradient.interpolation = styles::parse_interpolation(*name);
  double focal = 0;
  if (args.size() > 7) focal = args[7].to_number(activation).value_or(0.0);
  return Fill(styles::gradient_fill(*type, std::move(gradient), focal));
}

// Path steps need all their coordinates; with fewer arguments nothing
// happens, not even a conversion.
template <std::size_t N, class Make>
Result<Value> push_step(Activation& activation, Object self, std::span<const Value> args, Make make) {
  const auto access = clip_access(activation, self);
  if (!access || args.size() < N) return Value();
  std::array<swf::Twips, N> at_twips;
  for (std::size_t i = 0; i < N; ++i) at_twips[i] = OSTREL_TRY(twips_of(activation, args[i]));
  drawing_of(activation, *access).push_command(make(at_twips));
  return Value();
}

}  // namespace

Result<Value> begin_fill(Activation& activation, Object self, std::span<const Value> args) {
  const auto access = clip_access(activation, self);
  if (!access) return Value();
  if (args.empty()) {
    drawing_of(activation, *access).start_fill(std::nullopt);
    return Value();
  }
  const std::uint32_t rgb = OSTREL_TRY(rgb_of(activation, args[0]));
  const std::uint8_t alpha = args.size() > 1 ? OSTREL_TRY(alpha_of(activation, args[1])) : 255;
  drawing_of(activation, *access).start_fill(swf::ColorFill{styles::rgb_color(rgb, alpha)});
  return Value();
}

Result<Value> begin_gradient_fill(Activation& activation, Object self, std::span<const Value> args) {
  const auto access = clip_access(activation, self);
  if (!access) return Value();
  if (args.empty() || args[0].is_undefined()) {
    drawing_of(activation, *access).start_fill(std::nullopt);
    return Value();
  }
  // Spread, interpolation and focal point came with SWF 8.
  const std::size_t most = activation.swf_version() >= 8 ? 8 : 5;
  if (args.size() < 5 || args.size() > most) return Value();
  const auto fill = OSTREL_TRY(gradient_fill(activation, args, "beginGradientFill()"));
  if (fill) drawing_of(activation, *access).start_fill(*fill);
  return Value();
}

Result<Value> line_gradient_style(Activation& activation, Object self, std::span<const Value> args) {
  const auto access = clip_access(activation, self);
  if (!access || args.size() < 5 || args.size() > 8) return Value();
  const auto fill = OSTREL_TRY(gradient_fill(activation, args, "lineGradientStyle()"));
  if (fill) drawing_of(activation, *access).set_line_fill_style(*fill);
  return Value();
}

Result<Value> end_fill(Activation& activation, Object self, std::span<const Value>) {
  const auto access = clip_access(activation, self);
  if (access) drawing_of(activation, *access).start_fill(std::nullopt);
  return Value();
}

// The drawing's entry for the store, registered with the backend first.
// A store already in the drawing's list keeps its one entry, so a script
// that fills from the same bitmap every frame does not grow the list.
std::optional<std::uint16_t> fill_bitmap_id(Activation& activation, Drawing& drawing, BitmapDataWrapper store) {
  auto handle = store.bitmap_handle(activation.context().player.render_backend());
  if (!handle) return std::nullopt;
  const auto& bitmaps = drawing.bitmaps();
  for (std::size_t i = 0; i < bitmaps.size(); ++i)
    if (bitmaps[i].handle == *handle) return static_cast<std::uint16_t>(i);
  const auto data = store.read();
  return drawing.add_bitmap(DrawingBitmap{std::move(*handle), data->width(), data->height()});
}

// A disposed store has nothing to register: it ends the fill as any other
// non-bitmap argument does.
Result<Value> begin_bitmap_fill(Activation& activation, Object self, std::span<const Value> args) {
  const auto access = clip_access(activation, self);
  if (!access) return Value();
  const auto store = bitmap_data::live_store_of(at(args, 0));
  if (!store) {
    drawing_of(activation, *access).start_fill(std::nullopt);
    return Value();
  }
  const auto id = fill_bitmap_id(activation, drawing_of(activation, *access), *store);
  const Object matrix_object = OSTREL_TRY(at(args, 1).coerce_to_object(activation));
  const render::Matrix m = OSTREL_TRY(matrix::object_to_matrix_or_identity(activation, matrix_object));
  const bool repeat = args.size() > 2 ? args[2].as_bool(activation.swf_version()) : true;
  const bool smoothing = args.size() > 3 && args[3].as_bool(activation.swf_version());
  Drawing& drawing = drawing_of(activation, *access);
  if (!id) {
    drawing.start_fill(std::nullopt);
    return Value();
  }
  drawing.start_fill(swf::BitmapFill{*id, styles::bitmap_matrix(m), smoothing, repeat});
  return Value();
}

Result<Value> clear(Activation& activation, Object self, std::span<const Value>) {
  const auto access = clip_access(activation, self);
  if (access) drawing_of(activation, *access).clear();
  return Value();
}

Result<Value> line_style(Activation& activation, Object self, std::span<const Value> args) {
  const auto access = clip_access(activation, self);
  if (!access) return Value();
  if (args.empty()) {
    drawing_of(activation, *access).set_line_style(std::nullopt);
    return Value();
  }
  styles::LineStyleParams params;
  params.thickness = OSTREL_TRY(args[0].to_number(activation));
  const std::uint32_t rgb = args.size() > 1 ? OSTREL_TRY(rgb_of(activation, args[1])) : 0;
  const std::uint8_t alpha = args.size() > 2 ? OSTREL_TRY(alpha_of(activation, args[2])) : 255;
  params.fill = swf::ColorFill{styles::rgb_color(rgb, alpha)};
  params.pixel_hinting = args::get_bool(activation, args, 3);
  if (args.size() > 4)
    if (const auto name = name_of(activation, args[4]))
      params.scale = styles::lookup_name<styles::ScaleMode>(kScaleModes, *name).value_or(styles::ScaleMode{});
  if (args.size() > 5) params.caps = styles::parse_caps(name_of(activation, args[5]));
  if (args.size() > 6) params.joints = styles::parse_joints(name_of(activation, args[6]));
  // A limit past 255 saturates the 8.8 field: 32767/256 is the largest.
  if (params.joints == styles::JointStyle::Miter && args.size() > 7)
    params.miter_limit = std::clamp(OSTREL_TRY(args[7].to_number(activation)), 0.0, 255.0);
  drawing_of(activation, *access).set_line_style(styles::make_line_style(params));
  return Value();
}

Result<Value> move_to(Activation& activation, Object self, std::span<const Value> args) {
  return push_step<2>(activation, self, args, [](const auto& t) -> DrawCommand {
    return render::MoveTo{{t[0], t[1]}};
  });
}

Result<Value> line_to(Activation& activation, Object self, std::span<const Value> args) {
  return push_step<2>(activation, self, args, [](const auto& t) -> DrawCommand {
    return render::LineTo{{t[0], t[1]}};
  });
}

Result<Value> curve_to(Activation& activation, Object self, std::span<const Value> args) {
  return push_step<4>(activation, self, args, [](const auto& t) -> DrawCommand {
    return render::QuadraticCurveTo{{t[0], t[1]}, {t[2], t[3]}};
  });
}

}  // namespace kestrune::avm1::globals::movie_clip
