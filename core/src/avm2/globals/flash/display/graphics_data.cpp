// flash.display::Graphics/drawGraphicsData over the IGraphicsData objects,
// and readGraphicsData.
#include <cmath>
#include <string>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/graphics.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/avm2/vector_storage.hpp"
#include "core/drawing/graphics_styles.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::display::graphics {

namespace styles = kestrune::graphics;

namespace {

// Turns IGraphicsData objects into calls on a Drawing. The native copies the vector's elements,
// and each is sorted by its class into one of these kinds, then read through its public properties
// and applied as a fill, a line style or a path. Order matters, since a fill or stroke applies to
// the paths after it in the vector. Property reads and conversions can fail or run script code, so
// errors travel up as results and the drawing is looked up anew for each element.
enum class DataKind : std::uint8_t { SolidFill, GradientFill, BitmapFill, EndFill, ShaderFill, Path, TrianglePath, Stroke };

// Classes are compared by identity, with no walk up the base classes, so an instance of a derived
// class or of a script's own class gives none.
std::optional<DataKind> kind_of(Context& cx, Object object) {
  const gc::Gc<Class> cls = object->instance_class();
  const SystemClassDefs& defs = cx.avm2.class_defs();
  const std::pair<gc::Gc<Class>, DataKind> kinds[] = {
      {defs.graphics_solid_fill, DataKind::SolidFill},   {defs.graphics_gradient_fill, DataKind::GradientFill},
      {defs.graphics_bitmap_fill, DataKind::BitmapFill}, {defs.graphics_end_fill, DataKind::EndFill},
      {defs.graphics_shader_fill, DataKind::ShaderFill}, {defs.graphics_path, DataKind::Path},
      {defs.graphics_triangle_path, DataKind::TrianglePath}, {defs.graphics_stroke, DataKind::Stroke},
  };
  for (const auto& [def, kind] : kinds)
    if (cls == def) return kind;
  return std::nullopt;
}

std::string class_name(Object object) { return object->instance_class()->name().local_name().display(); }

Result<Value> data_property(Context& cx, Object object, std::string_view name) {
  return Value(object).get_public_property(cx.intern(name), cx);
}

// Integers skip the general conversion; a failing getter or conversion is passed to the caller.
Result<double> data_number(Context& cx, Object object, std::string_view name) {
  const Value v = OSTREL_TRY(data_property(cx, object, name));
  if (v.is_integer()) return static_cast<double>(v.as_integer());
  return v.coerce_to_number(cx);
}

Result<AvmString> data_string(Context& cx, Object object, std::string_view name) {
  return OSTREL_TRY(data_property(cx, object, name)).coerce_to_string(cx);
}

void stub_data(Context& cx, std::string_view detail) {
  if (cx.player)
    cx.player->stub_tracker().encounter(Stub::avm2_method("flash.display.Graphics", "drawGraphicsData", detail));
}

// A conversion whose error is dropped for the given fallback.
template <class T>
T or_fallback(Result<T> result, T fallback) {
  return result ? *result : fallback;
}

// This cannot fail: a color that cannot be read or converted becomes black and an alpha becomes 1.
// The two are independent, so a bad alpha keeps the color.
swf::FillStyle solid_fill_from_object(Context& cx, Object object) {
  const double alpha = or_fallback(
      [&]() -> Result<double> { return OSTREL_TRY(data_property(cx, object, "alpha")).coerce_to_number(cx); }(), 1.0);
  const std::uint32_t rgb = or_fallback(
      [&]() -> Result<std::uint32_t> { return OSTREL_TRY(data_property(cx, object, "color")).coerce_to_u32(cx); }(), 0u);
  return swf::ColorFill{styles::color_with_alpha(rgb, alpha)};
}

Result<swf::FillStyle> gradient_fill_from_object(Context& cx, Object object) {
  GradientArgs args;
  args.colors = OSTREL_TRY(data_property(cx, object, "colors"));
  // Tested before the type is even read, so missing colours win over a bad type name; passing true
  // below keeps the same order in the shared conversion.
  if (!args.colors.is_object()) return std::unexpected(error_messages::make_error_2007(cx, "colors"));
  args.type = OSTREL_TRY(data_property(cx, object, "type"));
  args.alphas = OSTREL_TRY(data_property(cx, object, "alphas"));
  args.ratios = OSTREL_TRY(data_property(cx, object, "ratios"));
  args.matrix = OSTREL_TRY(data_property(cx, object, "matrix"));
  args.spread = OSTREL_TRY(data_property(cx, object, "spreadMethod"));
  args.interpolation = OSTREL_TRY(data_property(cx, object, "interpolationMethod"));
  args.focal_point_ratio = OSTREL_TRY(data_number(cx, object, "focalPointRatio"));
  return gradient_fill_from_args(cx, args, true);
}

// The drawing is needed because the bitmap is added to its list. The four properties are read
// before the bitmap is checked, so a failing read is reported ahead of a null bitmapData.
Result<std::optional<swf::FillStyle>> bitmap_fill_from_object(Context& cx, Drawing& drawing, Object object) {
  const Value bitmap = OSTREL_TRY(data_property(cx, object, "bitmapData"));
  const Value matrix = OSTREL_TRY(data_property(cx, object, "matrix"));
  const bool repeat = OSTREL_TRY(data_property(cx, object, "repeat")).coerce_to_boolean();
  const bool smooth = OSTREL_TRY(data_property(cx, object, "smooth")).coerce_to_boolean();
  return bitmap_fill_from_args(cx, &drawing, bitmap, matrix, repeat, smooth);
}

// The fill of a stroke; none for an end fill, a shader fill or an object
// of another class (the last two are logged).
Result<std::optional<swf::FillStyle>> fill_from_object(Context& cx, Drawing& drawing, Object object) {
  // An unrecognised class is mapped to Path, which is no fill either, so both land in the default
  // branch.
  switch (kind_of(cx, object).value_or(DataKind::Path)) {
    case DataKind::SolidFill: return std::optional(solid_fill_from_object(cx, object));
    case DataKind::GradientFill: return std::optional(OSTREL_TRY(gradient_fill_from_object(cx, object)));
    case DataKind::BitmapFill: return bitmap_fill_from_object(cx, drawing, object);
    case DataKind::EndFill: return std::optional<swf::FillStyle>();
    case DataKind::ShaderFill:
      base::log::warn(kLogTarget, "Graphics shader fill unimplemented {}", class_name(object));
      return std::optional<swf::FillStyle>();
    default:
      base::log::warn(kLogTarget, "Unknown graphics fill class {}", class_name(object));
      return std::optional<swf::FillStyle>();
  }
}

// Builds the complete line style first and sets it at the end, so an error halfway leaves the
// previous line style in place. A bitmap fill may by then already have been added to the drawing's
// list.
Result<void> draw_stroke(Context& cx, Drawing& drawing, Object object) {
  const Value thickness_value = OSTREL_TRY(data_property(cx, object, "thickness"));
  const double thickness = thickness_value.is_integer() ? static_cast<double>(thickness_value.as_integer())
                                                        : OSTREL_TRY(thickness_value.coerce_to_number(cx));
  // A NaN thickness removes the line before any other property is read.
  if (std::isnan(thickness)) {
    drawing.set_line_style(std::nullopt);
    return {};
  }
  styles::LineStyleParams params;
  params.thickness = thickness;
  // The result is kept and not unwrapped with OSTREL_TRY: a failed read or conversion counts as no
  // caps given. Joints work the same way, whereas errors from the fill, miter limit, pixel hinting
  // and scale mode end the call.
  const auto caps = data_string(cx, object, "caps");
  params.caps = styles::parse_caps(caps ? std::optional(caps->as_wstr()) : std::nullopt);
  const Value fill_value = OSTREL_TRY(data_property(cx, object, "fill"));
  std::optional<swf::FillStyle> fill;
  if (fill_value.is_object()) fill = OSTREL_TRY(fill_from_object(cx, drawing, fill_value.as_object()));
  const auto joints = data_string(cx, object, "joints");
  params.joints = styles::parse_joints(joints ? std::optional(joints->as_wstr()) : std::nullopt);
  params.miter_limit = OSTREL_TRY(data_number(cx, object, "miterLimit"));
  params.pixel_hinting = OSTREL_TRY(data_property(cx, object, "pixelHinting")).coerce_to_boolean();
  params.scale = styles::parse_scale_mode(OSTREL_TRY(data_string(cx, object, "scaleMode")).as_wstr());
  // Opaque black serves whenever no fill came back: a null fill property, an end fill, a shader
  // fill, an unknown class, or a bitmap fill that could not be made.
  params.fill = fill.value_or(swf::ColorFill{swf::Color{0, 0, 0, 255}});
  drawing.set_line_style(styles::make_line_style(params));
  return {};
}

Result<void> draw_path_object(Context& cx, Drawing& drawing, Object object) {
  const AvmString winding = OSTREL_TRY(data_string(cx, object, "winding"));
  // The class's setter keeps one of the two names; another can only come
  // from a crafted movie writing the slot directly.
  const auto rule = styles::lookup_name<FillRule>(styles::kWindings, winding.as_wstr());
  if (!rule) return std::unexpected(error_messages::make_error_2008(cx, "winding"));
  const Value commands = OSTREL_TRY(data_property(cx, object, "commands"));
  const Value data = OSTREL_TRY(data_property(cx, object, "data"));
  // A path whose commands or data are null draws nothing and is no error, but its winding has
  // already been checked.
  if (!commands.is_object() || !data.is_object()) return {};
  return process_commands(cx, drawing, commands.as_object(), data.as_object(), *rule);
}

// The culling name is checked first, so a bad one is an error even when there are no vertices.
// Null vertices draw nothing and are not reported as stubs.
Result<void> draw_triangle_path_object(Context& cx, Drawing& drawing, Object object) {
  const AvmString culling_name = OSTREL_TRY(data_string(cx, object, "culling"));
  const auto culling = styles::lookup_name<styles::TriangleCulling>(styles::kCullings, culling_name.as_wstr());
  if (!culling) return std::unexpected(error_messages::make_error_2008(cx, "culling"));
  const Value indices = OSTREL_TRY(data_property(cx, object, "indices"));
  const Value uvt = OSTREL_TRY(data_property(cx, object, "uvtData"));
  const Value vertices = OSTREL_TRY(data_property(cx, object, "vertices"));
  if (!vertices.is_object()) return {};
  stub_data(cx, "GraphicsTrianglePath winding behavior");
  if (uvt.is_object()) stub_data(cx, "GraphicsTrianglePath with uvt data");
  // Null indices are passed on as none, which is a valid case here, unlike null vertices.
  return draw_triangles_internal(cx, drawing, vertices.as_object(), indices.object(), *culling);
}

// The caller owns the flag and shares it across one whole drawGraphicsData call: a vector with a
// hundred unknown objects logs one warning, and the next call may warn again.
Result<void> draw_element(Context& cx, Drawing& drawing, Object object, bool& warned_unknown) {
  const auto kind = kind_of(cx, object);
  if (!kind) {
    // A script class implementing IGraphicsData: nothing the drawing knows.
    if (!warned_unknown)
      base::log::warn(kLogTarget, "drawGraphicsData skips objects of class {}", class_name(object));
    warned_unknown = true;
    return {};
  }
  switch (*kind) {
    case DataKind::SolidFill: drawing.start_fill(solid_fill_from_object(cx, object)); return {};
    case DataKind::GradientFill: drawing.start_fill(OSTREL_TRY(gradient_fill_from_object(cx, object))); return {};
    case DataKind::BitmapFill:
      // When no fill can be made the current one stays in force, unlike the end and shader fills
      // below, which stop it.
      if (const auto fill = OSTREL_TRY(bitmap_fill_from_object(cx, drawing, object))) drawing.start_fill(*fill);
      return {};
    case DataKind::EndFill: drawing.start_fill(std::nullopt); return {};
    case DataKind::ShaderFill:
      base::log::warn(kLogTarget, "Graphics shader fill unimplemented {}", class_name(object));
      // The running fill is ended so that the paths after this element are not painted with the
      // fill of an earlier one.
      drawing.start_fill(std::nullopt);
      return {};
    case DataKind::Path: return draw_path_object(cx, drawing, object);
    case DataKind::TrianglePath: return draw_triangle_path_object(cx, drawing, object);
    case DataKind::Stroke: return draw_stroke(cx, drawing, object);
  }
  return {};
}

}  // namespace

// A null list is an error whatever the receiver is, because it is tested first. After that, a
// receiver without a drawing or a list that is not a vector returns quietly.
Result<Value> draw_graphics_data(Context& cx, Value receiver, std::span<const Value> args) {
  const Value list = arg(args, 0);
  if (!list.is_object()) return std::unexpected(error_messages::make_error_2007(cx, "graphicsData"));
  // Only a test for having something to draw on; the pointer is not kept, as the loop fetches its
  // own.
  if (!drawing_of(cx, receiver)) return Value();
  const auto vector = VectorObject::from(list);
  if (!vector) return Value();
  // The elements are copied out first: their conversions run script code,
  // which may change the vector while the walk goes on.
  std::vector<Value> elements;
  {
    // The inner scope ends the hold on the storage before any element is processed, so script code
    // is free to change the vector.
    const auto storage = vector->storage_ref();
    elements.assign(storage->elements().begin(), storage->elements().end());
  }
  bool warned_unknown = false;
  for (const Value& element : elements) {
    // Null entries are stepped over and the rest are still drawn.
    if (!element.is_object()) continue;
    // Fetched again for each element: script code run by the last one may
    // have replaced the drawing.
    Drawing* drawing = drawing_of(cx, receiver);
    if (!drawing) break;
    // An error stops the walk here and goes to the script. Elements before it have already been
    // applied and stay in the drawing: if the third of five fails, the first two remain and the
    // last two are never looked at.
    OSTREL_TRY(draw_element(cx, *drawing, element.as_object(), warned_unknown));
  }
  return Value();
}

Result<Value> read_graphics_data(Context& cx, Value, std::span<const Value>) {
  if (cx.player)
    cx.player->stub_tracker().encounter(Stub::avm2_method("flash.display.Graphics", "readGraphicsData"));
  return Value(VectorObject::from_vector(cx, VectorStorage::of_type(cx.avm2.class_defs().i_graphics_data)));
}

}  // namespace kestrune::avm2::globals::flash::display::graphics
