// A renderer filter record to a new flash.filters object, as its class's
// constructor makes it from positional arguments.
#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/filters/conversions.hpp"
#include "core/avm2/filters/shader_object.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/slot_construction.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/runtime/filter_numbers.hpp"
#include "filter_slots.hpp"

namespace kestrune::avm2::filters {

namespace {

namespace flags = swf::filter_flags;
namespace nums = filter_numbers;

Value unfixed(swf::Fixed16 f) { return Value(f.to_f64()); }
Value degrees(swf::Fixed16 f) { return Value(nums::angle_degrees(f)); }
Value strength(swf::Fixed8 f) { return Value(f.to_f64()); }
// Leaves the alpha out; scripts see it as a separate property, which alpha() supplies from the
// same colour.
Value rgb(swf::Color c) { return Value(static_cast<std::int32_t>(nums::rgb_of(c))); }
// Maps the byte range 0 to 255 onto 0 to 1: 255 gives 1 and 128 gives about 0.502, so an alpha of
// 0.5 does not read back exactly.
Value alpha(swf::Color c) { return Value(c.a / 255.0); }
Value has(std::uint8_t f, std::uint8_t flag) { return Value((f & flag) != 0); }
// The masked bits are taken as the number of passes without a shift, so the mask must cover the
// lowest bits of the flags.
Value passes(std::uint8_t f, std::uint8_t mask) { return Value(static_cast<std::int32_t>(f & mask)); }
// The type is not stored as text: it is worked out from the flag bits and then turned into the
// name that scripts compare with.
Value type_name(Context& cx, std::uint8_t f) {
  return Value(cx.intern(nums::bevel_type_name(nums::bevel_type_of_flags(f))));
}

// Widening a float to a double keeps its value, so a matrix entry stored as 0.1f reads as about
// 0.100000001 in script.
Value numbers_array(Context& cx, std::span<const float> values) {
  std::vector<Value> list;
  list.reserve(values.size());
  for (const float v : values) list.emplace_back(static_cast<double>(v));
  return ArrayObject::from_storage(cx, ArrayStorage(std::move(list)));
}

// The slot each constructor stores its arguments in, in argument order: the
// filter classes' constructors do nothing else, so the objects are made
// without running them (a read of `filters` makes one per filter).
namespace order {
using namespace slots;
// Entry i names the slot for value i of the matching args array in Builder. Here entry 0 is the
// distance, so args[0] goes to slot 3. The two lists must keep the same order and length; several
// neighbours have the same type, so a swap would show only as wrong property values.
constexpr std::uint32_t bevel_args[] = {bevel::distance,        bevel::angle,        bevel::highlight_color,
                                        bevel::highlight_alpha, bevel::shadow_color, bevel::shadow_alpha,
                                        bevel::blur_x,          bevel::blur_y,       bevel::strength,
                                        bevel::quality,         bevel::type,         bevel::knockout};
constexpr std::uint32_t blur_args[] = {blur::blur_x, blur::blur_y, blur::quality};
constexpr std::uint32_t color_matrix_args[] = {color_matrix::_matrix};
constexpr std::uint32_t convolution_args[] = {convolution::matrix_x, convolution::matrix_y, convolution::matrix,
                                              convolution::divisor,  convolution::bias,     convolution::preserve_alpha,
                                              convolution::clamp,    convolution::color,    convolution::alpha};
// The second entry takes a finished Point object, whose own slots are filled through point_args.
constexpr std::uint32_t displacement_args[] = {
    displacement::map_bitmap,  displacement::map_point, displacement::component_x,
    displacement::component_y, displacement::scale_x,   displacement::scale_y,
    displacement::mode,        displacement::color,     displacement::alpha};
constexpr std::uint32_t drop_shadow_args[] = {drop_shadow::distance, drop_shadow::angle,      drop_shadow::color,
                                              drop_shadow::alpha,    drop_shadow::blur_x,     drop_shadow::blur_y,
                                              drop_shadow::strength, drop_shadow::quality,    drop_shadow::inner,
                                              drop_shadow::knockout, drop_shadow::hide_object};
constexpr std::uint32_t glow_args[] = {glow::color,    glow::alpha,   glow::blur_x, glow::blur_y,
                                       glow::strength, glow::quality, glow::inner,  glow::knockout};
// Serves both gradient classes, which the layout asserts in filter_slots.hpp allow.
constexpr std::uint32_t gradient_args[] = {gradient::_distance, gradient::_angle,    gradient::_colors,
                                           gradient::_alphas,   gradient::_ratios,   gradient::_blur_x,
                                           gradient::_blur_y,   gradient::_strength, gradient::_quality,
                                           gradient::_type,     gradient::_knockout};
constexpr std::uint32_t point_args[] = {point::x, point::y};
}  // namespace order

// The visitor for filter_to_object, with one call operator for each kind of filter record. A kind
// added to the variant needs an overload here, or std::visit does not compile. The references are
// borrowed for the length of one visit.
struct Builder {
  Context& cx;
  const SystemClasses& classes;

  // Each of the two colours is split into an rgb value and an alpha, so the record's fields fill
  // twelve arguments. Passes, type and knockout all come out of the one flags field.
  Result<Value> operator()(const render::BevelFilter& f) const {
    const Value args[] = {unfixed(f.distance),    degrees(f.angle),
                          rgb(f.highlight_color), alpha(f.highlight_color),
                          rgb(f.shadow_color),    alpha(f.shadow_color),
                          unfixed(f.blur_x),      unfixed(f.blur_y),
                          strength(f.strength),   passes(f.flags, flags::BEVEL_PASSES),
                          type_name(cx, f.flags), has(f.flags, flags::KNOCKOUT)};
    return construct_by_slots(cx, classes.bevel_filter, order::bevel_args, args);
  }
  Result<Value> operator()(const render::BlurFilter& f) const {
    // The quality that scripts see is the number of passes, taken from the record's own accessor
    // and not by masking flags here.
    const Value args[] = {unfixed(f.blur_x), unfixed(f.blur_y), Value(static_cast<std::int32_t>(f.num_passes()))};
    return construct_by_slots(cx, classes.blur_filter, order::blur_args, args);
  }
  Result<Value> operator()(const render::ColorMatrixFilter& f) const {
    const Value args[] = {numbers_array(cx, f.matrix)};
    return construct_by_slots(cx, classes.color_matrix_filter, order::color_matrix_args, args);
  }
  Result<Value> operator()(const render::ConvolutionFilter& f) const {
    // Columns go first, as matrix_x, and rows second, as matrix_y; exchanging them would go
    // unnoticed for a square matrix.
    const Value args[] = {Value(static_cast<std::int32_t>(f.num_matrix_cols)),
                          Value(static_cast<std::int32_t>(f.num_matrix_rows)),
                          numbers_array(cx, f.matrix),
                          Value(static_cast<double>(f.divisor)),
                          Value(static_cast<double>(f.bias)),
                          has(f.flags, flags::CONVOLUTION_PRESERVE_ALPHA),
                          has(f.flags, flags::CONVOLUTION_CLAMP),
                          rgb(f.default_color),
                          alpha(f.default_color)};
    return construct_by_slots(cx, classes.convolution_filter, order::convolution_args, args);
  }
  // The map bitmap is not carried back: the read filter's mapBitmap is null.
  Result<Value> operator()(const render::DisplacementMapFilter& f) const {
    const Value point_args[] = {Value(f.map_point_x), Value(f.map_point_y)};
    // The point has to exist before the filter's arguments are listed, and a failure to make it
    // ends the conversion.
    const Value point = OSTREL_TRY(construct_by_slots(cx, classes.point, order::point_args, point_args));
    // Indexed by the numeric value of the mode, so the names must stay in the order of the mode's
    // enumerators; a mode without an entry would read past the array.
    static constexpr std::string_view kModes[] = {"clamp", "color", "ignore", "wrap"};
    const Value args[] = {Value::null(),
                          point,
                          Value(static_cast<std::int32_t>(f.component_x)),
                          Value(static_cast<std::int32_t>(f.component_y)),
                          Value(static_cast<double>(f.scale_x)),
                          Value(static_cast<double>(f.scale_y)),
                          Value(cx.intern(kModes[static_cast<std::size_t>(f.mode)])),
                          rgb(f.color),
                          alpha(f.color)};
    return construct_by_slots(cx, classes.displacement_map_filter, order::displacement_args, args);
  }
  Result<Value> operator()(const render::DropShadowFilter& f) const {
    // The last value is the reverse of its flag: hide_object is true when COMPOSITE_SOURCE is
    // clear. Inner and knockout are taken as their flags stand.
    const Value args[] = {unfixed(f.distance),
                          degrees(f.angle),
                          rgb(f.color),
                          alpha(f.color),
                          unfixed(f.blur_x),
                          unfixed(f.blur_y),
                          strength(f.strength),
                          passes(f.flags, flags::DROP_SHADOW_PASSES),
                          has(f.flags, flags::INNER_SHADOW),
                          has(f.flags, flags::KNOCKOUT),
                          Value((f.flags & flags::COMPOSITE_SOURCE) == 0)};
    return construct_by_slots(cx, classes.drop_shadow_filter, order::drop_shadow_args, args);
  }
  Result<Value> operator()(const render::GlowFilter& f) const {
    // Follows the drop shadow's pattern without distance, angle and hide_object, and reads its
    // passes and inner flag through the glow masks.
    const Value args[] = {rgb(f.color),
                          alpha(f.color),
                          unfixed(f.blur_x),
                          unfixed(f.blur_y),
                          strength(f.strength),
                          passes(f.flags, flags::GLOW_PASSES),
                          has(f.flags, flags::INNER_GLOW),
                          has(f.flags, flags::KNOCKOUT)};
    return construct_by_slots(cx, classes.glow_filter, order::glow_args, args);
  }
  // Shared by both gradient kinds, which differ only in the class passed in. Each gradient record
  // is split over three arrays, so these have equal length and the same index in each belongs to
  // one stop.
  Result<Value> gradient(const render::GradientFilter& f, ClassObject cls) const {
    std::vector<Value> colors, alphas, ratios;
    for (const swf::GradientRecord& r : f.colors) {
      // A record with alpha 255 and ratio 128 adds its rgb value to the colours, 1 to the alphas
      // and 128 to the ratios.
      colors.push_back(rgb(r.color));
      alphas.push_back(alpha(r.color));
      ratios.emplace_back(static_cast<std::int32_t>(r.ratio));
    }
    // The arrays are moved into their objects, so the three vectors must not be used after this
    // list.
    const Value args[] = {unfixed(f.distance),
                          degrees(f.angle),
                          ArrayObject::from_storage(cx, ArrayStorage(std::move(colors))),
                          ArrayObject::from_storage(cx, ArrayStorage(std::move(alphas))),
                          ArrayObject::from_storage(cx, ArrayStorage(std::move(ratios))),
                          unfixed(f.blur_x),
                          unfixed(f.blur_y),
                          strength(f.strength),
                          passes(f.flags, flags::BEVEL_PASSES),
                          type_name(cx, f.flags),
                          has(f.flags, flags::KNOCKOUT)};
    return construct_by_slots(cx, cls, order::gradient_args, args);
  }
  Result<Value> operator()(const render::GradientBevelFilter& f) const {
    return gradient(f, classes.gradient_bevel_filter);
  }
  Result<Value> operator()(const render::GradientGlowFilter& f) const {
    return gradient(f, classes.gradient_glow_filter);
  }
  // Only script filters hold a Shader (SWF files carry no shader filter),
  // and only through this player's roots; the extensions are not passed on.
  Result<Value> operator()(const render::ShaderFilter& f) const {
    // The cast gives null for a missing shader object as well as for one of another type, and both
    // end in the fatal error.
    const auto* wrapper = dynamic_cast<const ShaderObjectWrapper*>(f.shader_object.get());
    if (!wrapper) base::fatal("ShaderObject was not an ObjectWrapper");
    // The record holds no direct reference to the Shader; the object is fetched through the root
    // set, so a context without a player or without roots cannot produce it.
    gc::DynamicRootSet* roots = cx.player ? cx.player->dynamic_roots() : nullptr;
    if (!roots) base::fatal("mismatched root set");
    const Value args[] = {Value(wrapper->fetch(cx.mc, *roots))};
    // Unlike the other kinds, this one goes through the class's construction with the Shader as
    // its one argument, so an error raised there is returned to the caller.
    return ClassObject::construct(cx, classes.shader_filter, args);
  }
};

}  // namespace

// The cast to the variant base lets std::visit choose the Builder overload by the kind held. Every
// successful call makes a new object, and the record is only read, so a script that changes the
// result does not change the renderer's filter.
Result<Value> filter_to_object(Context& cx, const render::Filter& filter) {
  return std::visit(Builder{cx, cx.avm2.classes()}, static_cast<const render::FilterVariant&>(filter));
}

}  // namespace kestrune::avm2::filters
