// flash.display::Graphics: the fill and line natives, clear and copyFrom,
// and the gradient and bitmap conversions drawGraphicsData shares.
#include "core/avm2/globals/graphics.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/clip_drawing.hpp"
#include "core/display_object/graphic.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/drawing/graphics_styles.hpp"

namespace kestrune::avm2::globals::flash::display::graphics {

namespace styles = kestrune::graphics;

namespace {

// A String argument: null reads as "null".
Result<AvmString> name_arg(Context& cx, const Value& v) { return v.coerce_to_string(cx); }

// Unlike name_arg this converts nothing: null, undefined, numbers and objects all give none, and
// no script code runs.
std::optional<wstr::WStr> name_or_null(const Value& v) {
  if (v.is_string()) return v.as_string().as_wstr();
  return std::nullopt;
}

// The borrow ends with the call, so none is held when a later element conversion runs script code
// that touches the same array.
std::uint64_t array_length(ArrayObject array) { return array->storage().borrow()->length(); }

// A hole, or an index past the end, reads as undefined.
Value array_element(ArrayObject array, std::uint64_t i) {
  const auto storage = array->storage().borrow();
  return storage->get(i).value_or(Value());
}

// A missing matrix is the identity as it stands; only a given one passes through the gradient
// conversion.
Result<swf::Matrix> gradient_matrix_arg(Context& cx, const Value& matrix) {
  if (matrix.is_null_or_undefined()) return swf::Matrix::identity();
  return styles::gradient_matrix(OSTREL_TRY(geom::transform::matrix_from_object(cx, matrix)));
}

// Arguments that were not passed stay undefined here. Apart from the focal point, nothing is
// converted or checked until gradient_fill_from_args, which fixes the order in which errors
// appear.
GradientArgs gradient_args(std::span<const Value> args) {
  GradientArgs g;
  g.type = arg(args, 0);
  g.colors = arg(args, 1);
  g.alphas = arg(args, 2);
  g.ratios = arg(args, 3);
  g.matrix = arg(args, 4);
  g.spread = arg(args, 5);
  g.interpolation = arg(args, 6);
  g.focal_point_ratio = args.size() > 7 ? number_arg(args[7]) : 0.0;
  return g;
}

// beginBitmapFill and lineBitmapStyle: the checks run, and the bitmap is
// added, whether or not the fill is then used.
template <class Apply>
Result<Value> apply_bitmap_fill(Context& cx, const Value& receiver, std::span<const Value> args, Apply apply);

}  // namespace

// Null means there is nothing to draw on, either because the receiver has no display object or
// because as_drawing finds none for its kind. Callers take that as a silent no-op. Movie clips are
// tested first because their drawing is reached through a different call.
Drawing* drawing_of(Context& cx, const Value& receiver) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return nullptr;
  if (MovieClip::from(*object)) return &kestrune::movie_clip::drawing_for_edit(cx.mc, *object);
  return kestrune::graphic::as_drawing(cx.mc, *object);
}

// The shortest of the given arrays sets the number of records: three colours with two alphas and
// no ratios make two records. Colours that are an object but not an array give an empty list and
// no error.
Result<std::vector<swf::GradientRecord>> build_gradient_records(Context& cx, Object colors_object,
                                                                std::optional<Object> alphas_object,
                                                                std::optional<Object> ratios_object) {
  const auto colors = ArrayObject::from(Value(colors_object));
  if (!colors) return std::vector<swf::GradientRecord>{};
  // Alphas or ratios that are not arrays count as absent, so they do not shorten the list, whereas
  // an empty array cuts it to nothing.
  const auto alphas = alphas_object ? ArrayObject::from(Value(*alphas_object)) : std::nullopt;
  const auto ratios = ratios_object ? ArrayObject::from(Value(*ratios_object)) : std::nullopt;
  std::uint64_t n = array_length(*colors);
  if (alphas) n = std::min(n, array_length(*alphas));
  if (ratios) n = std::min(n, array_length(*ratios));
  // The cap comes before the reserve and the loop, so a script's huge array length can neither
  // allocate that much nor run that long.
  if (n > styles::kMaxGradientRecords) {
    base::log::warn(kLogTarget, "Gradient of {} colours keeps the first {}", n, styles::kMaxGradientRecords);
    n = styles::kMaxGradientRecords;
  }
  std::vector<swf::GradientRecord> records;
  records.reserve(n);
  // The count is fixed before the loop, yet a conversion may run script code that shortens an
  // array. Elements gone by then read as undefined, so the loop stays in bounds.
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint32_t rgb = OSTREL_TRY(array_element(*colors, i).coerce_to_u32(cx));
    std::optional<double> alpha;
    if (alphas) alpha = OSTREL_TRY(array_element(*alphas, i).coerce_to_number(cx));
    std::optional<std::uint32_t> ratio;
    if (ratios) ratio = OSTREL_TRY(array_element(*ratios, i).coerce_to_u32(cx));
    // The position and the final, capped count go along with the values, so a record without a
    // ratio can still be placed within the list.
    records.push_back(styles::gradient_record(rgb, alpha, ratio, i, n));
  }
  return records;
}

// The flag decides which error wins when both colours and type are bad. beginGradientFill passes
// false and reports the type (2008); drawGraphicsData passes true and reports the colours (2007).
// The conversions that follow may run script code, and the first error ends the call.
Result<swf::FillStyle> gradient_fill_from_args(Context& cx, const GradientArgs& args, bool colors_first) {
  const auto colors_checked = [&]() -> Result<Object> {
    if (!args.colors.is_object()) return std::unexpected(error_messages::make_error_2007(cx, "colors"));
    return args.colors.as_object();
  };
  std::optional<Object> colors;
  if (colors_first) colors = OSTREL_TRY(colors_checked());
  const AvmString type_name = OSTREL_TRY(name_arg(cx, args.type));
  const auto type = styles::lookup_name<styles::GradientType>(styles::kGradientTypes, type_name.as_wstr());
  if (!type) return std::unexpected(error_messages::make_error_2008(cx, "type"));
  // Empty only when the early check was not asked for, so the colours are checked exactly once on
  // either path.
  if (!colors) colors = OSTREL_TRY(colors_checked());
  swf::Gradient gradient;
  gradient.records = OSTREL_TRY(build_gradient_records(cx, *colors, args.alphas.object(), args.ratios.object()));
  gradient.matrix = OSTREL_TRY(gradient_matrix_arg(cx, args.matrix));
  gradient.spread = styles::parse_spread(OSTREL_TRY(name_arg(cx, args.spread)).as_wstr());
  gradient.interpolation = styles::parse_interpolation(OSTREL_TRY(name_arg(cx, args.interpolation)).as_wstr());
  return styles::gradient_fill(*type, std::move(gradient), args.focal_point_ratio);
}

// A value that is not a BitmapData is an error even when there is no drawing, and the matrix is
// converted before the drawing is looked at, so its errors reach the script as well. An empty
// result without an error means no fill can be made: no drawing, no pixel data, or no id from the
// drawing's bitmap list.
Result<std::optional<swf::FillStyle>> bitmap_fill_from_args(Context& cx, Drawing* drawing, const Value& bitmap,
                                                            const Value& matrix, bool repeat, bool smooth) {
  const auto object = BitmapDataObject::from(bitmap);
  if (!object) return std::unexpected(error_messages::make_error_2007(cx, "bitmap"));
  swf::Matrix m = styles::default_bitmap_matrix();
  if (!matrix.is_null_or_undefined())
    m = styles::bitmap_matrix(OSTREL_TRY(geom::transform::matrix_from_object(cx, matrix)));
  if (!drawing) return std::optional<swf::FillStyle>();
  const auto& store = (*object)->bitmap_data();
  if (!store) return std::optional<swf::FillStyle>();
  // Without a texture the entry still takes its place in the list, and the
  // fill draws nothing.
  render::BitmapHandle texture = object->texture(cx).value_or(render::BitmapHandle());
  const auto data = store->read();
  const auto id = drawing->add_bitmap(DrawingBitmap{std::move(texture), data->width(), data->height()});
  if (!id) return std::optional<swf::FillStyle>();
  // The fill refers to the bitmap by its id in this drawing's list, so it is meaningful only for
  // the drawing it was made for.
  return std::optional<swf::FillStyle>(swf::BitmapFill{*id, m, smooth, repeat});
}

namespace {

template <class Apply>
Result<Value> apply_bitmap_fill(Context& cx, const Value& receiver, std::span<const Value> args, Apply apply) {
  Drawing* drawing = drawing_of(cx, receiver);
  // The default of true holds only when the argument is left out; an explicit undefined converts
  // to false. Smoothing needs no such test, as a missing argument is undefined and so already
  // false.
  const bool repeat = args.size() > 2 ? arg(args, 2).coerce_to_boolean() : true;
  const auto fill = OSTREL_TRY(
      bitmap_fill_from_args(cx, drawing, arg(args, 0), arg(args, 1), repeat, arg(args, 3).coerce_to_boolean()));
  if (drawing && fill) apply(*drawing, *fill);
  return Value();
}

}  // namespace

// A receiver without a drawing returns before any argument is converted, so a bad colour raises
// nothing there. The gradient natives do it the other way round.
Result<Value> begin_fill(Context& cx, Value receiver, std::span<const Value> args) {
  Drawing* drawing = drawing_of(cx, receiver);
  if (!drawing) return Value();
  const std::uint32_t rgb = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  const double alpha = args.size() > 1 ? number_arg(args[1]) : 1.0;
  drawing->start_fill(swf::ColorFill{styles::color_with_alpha(rgb, alpha)});
  return Value();
}

Result<Value> begin_gradient_fill(Context& cx, Value receiver, std::span<const Value> args) {
  // The arguments are converted first: their errors are raised even without a drawing, and any
  // script code they run has finished before the drawing pointer is fetched.
  const swf::FillStyle fill = OSTREL_TRY(gradient_fill_from_args(cx, gradient_args(args), false));
  if (Drawing* drawing = drawing_of(cx, receiver)) drawing->start_fill(fill);
  return Value();
}

Result<Value> begin_bitmap_fill(Context& cx, Value receiver, std::span<const Value> args) {
  return apply_bitmap_fill(cx, receiver, args, [](Drawing& d, const swf::FillStyle& fill) { d.start_fill(fill); });
}

Result<Value> end_fill(Context& cx, Value receiver, std::span<const Value>) {
  // Starting an empty fill is how the current one ends.
  if (Drawing* drawing = drawing_of(cx, receiver)) drawing->start_fill(std::nullopt);
  return Value();
}

Result<Value> line_style(Context& cx, Value receiver, std::span<const Value> args) {
  Drawing* drawing = drawing_of(cx, receiver);
  if (!drawing) return Value();
  const double thickness = number_arg(arg(args, 0));
  // A NaN thickness removes the line, and the remaining arguments are then never converted, so
  // they cannot raise errors.
  if (std::isnan(thickness)) {
    drawing->set_line_style(std::nullopt);
    return Value();
  }
  const std::uint32_t rgb = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  styles::LineStyleParams params;
  params.thickness = thickness;
  params.fill = swf::ColorFill{styles::color_with_alpha(rgb, args.size() > 2 ? number_arg(args[2]) : 1.0)};
  params.pixel_hinting = arg(args, 3).coerce_to_boolean();
  // "normal" stands in only for an argument left out. An explicit null is converted to the text
  // "null" and left to the parser.
  const Value scale = args.size() > 4 ? args[4] : Value(cx.intern("normal"));
  params.scale = styles::parse_scale_mode(OSTREL_TRY(name_arg(cx, scale)).as_wstr());
  // Caps and joints that are not strings count as not given, while the scale mode above is
  // converted from whatever was passed.
  params.caps = styles::parse_caps(name_or_null(arg(args, 5)));
  params.joints = styles::parse_joints(name_or_null(arg(args, 6)));
  params.miter_limit = args.size() > 7 ? number_arg(args[7]) : 3.0;
  drawing->set_line_style(styles::make_line_style(params));
  return Value();
}

Result<Value> line_gradient_style(Context& cx, Value receiver, std::span<const Value> args) {
  const swf::FillStyle fill = OSTREL_TRY(gradient_fill_from_args(cx, gradient_args(args), false));
  // Only a fill is passed on here; thickness, caps and joints come from lineStyle.
  if (Drawing* drawing = drawing_of(cx, receiver)) drawing->set_line_fill_style(fill);
  return Value();
}

Result<Value> line_bitmap_style(Context& cx, Value receiver, std::span<const Value> args) {
  return apply_bitmap_fill(cx, receiver, args,
                           [](Drawing& d, const swf::FillStyle& fill) { d.set_line_fill_style(fill); });
}

Result<Value> clear(Context& cx, Value receiver, std::span<const Value>) {
  if (Drawing* drawing = drawing_of(cx, receiver)) drawing->clear();
  return Value();
}

Result<Value> copy_from(Context& cx, Value receiver, std::span<const Value> args) {
  const Value source = arg(args, 0);
  if (source.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "sourceGraphics"));
  const Drawing* from = drawing_of(cx, source);
  Drawing* to = drawing_of(cx, receiver);
  // Copying a drawing onto itself is skipped. If either side has no drawing, the receiver keeps
  // what it had; otherwise its whole content is replaced by a clone of the source.
  if (from && to && from != to) *to = from->clone();
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::graphics
