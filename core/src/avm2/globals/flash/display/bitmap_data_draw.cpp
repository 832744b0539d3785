// flash.display::BitmapData natives that draw into a store: draw and
// drawWithQuality (a display object or another store, under a matrix, a
// colour transform, a blend mode and a clip), applyFilter, and the reach
// of a filter that generateFilterRect answers.
#include "core/avm2/globals/bitmap_data.hpp"

#include "bitmap_data_support.hpp"
#include "display_object_support.hpp"

#include "base/log.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/filters/conversions.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/enum_names.hpp"
#include "core/runtime/stage_state.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::display::bitmap_data {

namespace {

// Which of the two natives runs: they differ in the disposal test, the
// quality argument and the name in their uncatchable error.
enum class DrawNative : std::uint8_t { Draw, DrawWithQuality };

// The quality draw uses, and drawWithQuality too when its quality argument is null. High stands in
// when there is no player, or no display services to ask.
render::StageQuality stage_quality(Context& cx) {
  if (!cx.player) return render::StageQuality::High;
  const DisplayContext display = cx.player->display_context();
  return display.services ? display.services->stage.quality : render::StageQuality::High;
}

// Null means Normal, while any other value is converted to a string and looked up. The thrown
// error names only the parameter, so the log line is where the rejected text can be found.
Result<swf::BlendMode> blend_mode_arg(Context& cx, const Value& value) {
  if (value.is_null_or_undefined()) return swf::BlendMode::Normal;
  const AvmString name = OSTREL_TRY(value.coerce_to_string(cx));
  const std::string text = name.as_wstr().display();
  if (const auto mode = swf::blend_mode_from_str(text)) return *mode;
  base::log::error(kLogTarget, "Unknown blend mode {}", text);
  return std::unexpected(error_messages::make_error_2008(cx, "blendMode"));
}

// The text of a value in an uncatchable error: its string where it has
// one, else its kind.
std::string value_text(Context& cx, const Value& value) {
  // A failed conversion is swallowed here, so that it cannot replace the error this text is being
  // built for.
  auto text = value.coerce_to_string(cx);
  return text ? text->as_wstr().display() : std::string("[object]");
}

// The options are converted before the source and the receiver's disposal are looked at, so a bad
// blend mode is reported ahead of a null source, and a null source ahead of a disposed receiver.
// Keep this order when adding an option, since scripts can see which error comes first.
Result<Value> draw_with(Context& cx, Value receiver, std::span<const Value> args, DrawNative native) {
  const auto store = store_of(receiver);
  if (!store) return Value();
  ops::DrawOptions options;
  // A null matrix, colour transform or clip leaves the default in DrawOptions.
  if (!arg(args, 1).is_null_or_undefined())
    options.transform.matrix = OSTREL_TRY(geom::transform::matrix_from_object(cx, arg(args, 1)));
  if (!arg(args, 2).is_null_or_undefined())
    options.transform.color_transform = OSTREL_TRY(geom::transform::color_transform_from_object(cx, arg(args, 2)));
  options.blend_mode = OSTREL_TRY(blend_mode_arg(cx, arg(args, 3)));
  if (!arg(args, 4).is_null_or_undefined())
    options.clip = OSTREL_TRY(display_natives::rectangle_from_object(cx, arg(args, 4)));
  options.smoothing = arg(args, 5).coerce_to_boolean();

  const Value source_value = arg(args, 0);
  if (source_value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "source"));
  // A BitmapData is tried first, then a display object. Any other value ends in an internal error
  // and not in one that names the parameter.
  std::optional<ops::DrawSource> source;
  if (const auto bitmap = store_of(source_value)) source = *bitmap;
  else if (const auto object = StageObject::display_object_of(source_value)) source = *object;
  else
    return std::unexpected(Error::internal_from_str(fmt::format(
        "{}: unexpected source {}", native == DrawNative::Draw ? "BitmapData.draw" : "BitmapData.drawWithQuality",
        value_text(cx, source_value))));

  // Only draw throws for a disposed receiver; drawWithQuality goes on to the operation with it.
  if (native == DrawNative::Draw && is_disposed(*store)) return std::unexpected(invalid_bitmap_data(cx));
  options.quality = stage_quality(cx);
  // Overrides the stage's quality set just above. The seventh argument is read for drawWithQuality
  // only, and a name that is not a known quality is an error with no fallback.
  if (native == DrawNative::DrawWithQuality && !arg(args, 6).is_null_or_undefined()) {
    const AvmString name = OSTREL_TRY(arg(args, 6).coerce_to_string(cx));
    const auto quality = enum_names::StageQuality::from_name(name.as_wstr());
    if (!quality) return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter));
    options.quality = *quality;
  }

  BitmapContext context = bitmap_context(cx);
  // Without a player, the library and the stage keep their defaults and the operation still runs.
  ops::DrawScene scene;
  if (cx.player) {
    scene.library = &cx.player->library();
    scene.stage = cx.player->display_context().stage;
  }
  // A true result means failure: the backend could not carry out the draw.
  if (ops::draw(context, *store, *source, options, scene))
    return std::unexpected(Error::internal_from_str("Render backend does not support BitmapData.draw"));
  return Value();
}

}  // namespace

Result<Value> draw(Context& cx, Value receiver, std::span<const Value> args) {
  return draw_with(cx, receiver, args, DrawNative::Draw);
}

Result<Value> draw_with_quality(Context& cx, Value receiver, std::span<const Value> args) {
  return draw_with(cx, receiver, args, DrawNative::DrawWithQuality);
}

// Checks run in the order source, rectangle, filter, point, which is not the order of the
// arguments: a null destPoint is reported only after the filter has been converted.
Result<Value> apply_filter(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = store_of(receiver);
  if (!store) return Value();
  // Neither store is tested for disposal: a disposed one is empty, and an
  // empty store does nothing.
  const auto source = store_of(arg(args, 0));
  if (!source) return std::unexpected(null_parameter(cx, "sourceBitmapData"));
  if (arg(args, 1).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "sourceRect"));
  const swf::Rectangle twips = OSTREL_TRY(display_natives::rectangle_from_object(cx, arg(args, 1)));
  const auto filter_object = arg(args, 3).object();
  if (!filter_object || arg(args, 3).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "filter"));
  const render::Filter filter = OSTREL_TRY(filters::object_to_filter(cx, *filter_object));

  // The rectangle is kept in twips as well, because the shader case below compares it in that
  // form.
  ops::Rect rect = pixel_rect_of_twips(twips);
  if (std::holds_alternative<render::ShaderFilter>(filter)) {
    // A shader runs over the whole source whatever rectangle was asked.
    const auto data = source->read();
    // There are 20 twips to a pixel, so a source 100 pixels wide spans 0 to 2000.
    const swf::Rectangle whole{swf::Twips(0), swf::Twips(static_cast<std::int32_t>(data->width() * 20)), swf::Twips(0),
                               swf::Twips(static_cast<std::int32_t>(data->height() * 20))};
    // A partial rectangle is recorded as a stub and then ignored; the filter still runs, over the
    // whole source.
    if (!(twips == whole) && cx.player)
      cx.player->stub_tracker().encounter(
          Stub::avm2_method("flash.display.BitmapData", "applyFilter", "ShaderFilter with non-standard sourceRect"));
    rect = ops::Rect{0, 0, static_cast<std::int32_t>(data->width()), static_cast<std::int32_t>(data->height())};
  }
  if (arg(args, 2).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "destPoint"));
  const ops::Point point = OSTREL_TRY(point_from_object(cx, arg(args, 2)));
  // Each number is raised to 0 by itself, so x = -5 with width 10 becomes x = 0 with width 10; the
  // width is not shortened by the part cut off.
  rect = ops::Rect{std::max(rect.x, 0), std::max(rect.y, 0), std::max(rect.width, 0), std::max(rect.height, 0)};
  BitmapContext context = bitmap_context(cx);
  ops::apply_filter(context, *store, *source, rect, point, filter);
  return Value();
}

// Touches no pixels: the receiver only has to be a BitmapData, and a disposed one is answered as
// well. The filter grows or moves the rectangle in twips, and the result goes back as a new
// Rectangle object.
Result<Value> filter_reach(Context& cx, Value receiver, std::span<const Value> args) {
  if (!store_of(receiver)) return Value();
  if (arg(args, 0).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "sourceRect"));
  const swf::Rectangle twips = OSTREL_TRY(display_natives::rectangle_from_object(cx, arg(args, 0)));
  const auto filter_object = arg(args, 1).object();
  if (!filter_object) return std::unexpected(null_parameter(cx, "filter"));
  const render::Filter filter = OSTREL_TRY(filters::object_to_filter(cx, *filter_object));
  return display_natives::rectangle_to_object(cx, filter.calculate_dest_rect(twips));
}

}  // namespace kestrune::avm2::globals::flash::display::bitmap_data
