// A renderer filter record to a new flash.filters object, through its
// class's constructor with positional arguments.
#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/filters/conversions.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/runtime/filter_numbers.hpp"

namespace kestrune::avm2::filters {

namespace {

namespace flags = swf::filter_flags;
namespace nums = filter_numbers;

Value unfixed(swf::Fixed16 f) { return Value(f.to_f64()); }
Value degrees(swf::Fixed16 f) { return Value(nums::angle_degrees(f)); }
Value strength(swf::Fixed8 f) { return Value(f.to_f64()); }
Value rgb(swf::Color c) { return Value(static_cast<std::int32_t>(nums::rgb_of(c))); }
Value alpha(swf::Color c) { return Value(c.a / 255.0); }
Value has(std::uint8_t f, std::uint8_t flag) { return Value((f & flag) != 0); }
Value passes(std::uint8_t f, std::uint8_t mask) { return Value(static_cast<std::int32_t>(f & mask)); }
Value type_name(Context& cx, std::uint8_t f) {
  return Value(cx.intern(nums::bevel_type_name(nums::bevel_type_of_flags(f))));
}

Value numbers_array(Context& cx, std::span<const float> values) {
  std::vector<Value> list;
  list.reserve(values.size());
  for (const float v : values) list.emplace_back(static_cast<double>(v));
  return ArrayObject::from_storage(cx, ArrayStorage(std::move(list)));
}

Result<Value> construct(Context& cx, ClassObject cls, std::span<const Value> args) {
  return ClassObject::construct(cx, cls, args);
}

struct Builder {
  Context& cx;
  const SystemClasses& classes;

  Result<Value> operator()(const render::BevelFilter& f) const {
    const Value args[] = {unfixed(f.distance),    degrees(f.angle),
                          rgb(f.highlight_color), alpha(f.highlight_color),
                          rgb(f.shadow_color),    alpha(f.shadow_color),
                          unfixed(f.blur_x),      unfixed(f.blur_y),
                          strength(f.strength),   passes(f.flags, flags::BEVEL_PASSES),
                          type_name(cx, f.flags), has(f.flags, flags::KNOCKOUT)};
    return construct(cx, classes.bevel_filter, args);
  }
  Result<Value> operator()(const render::BlurFilter& f) const {
    const Value args[] = {unfixed(f.blur_x), unfixed(f.blur_y), Value(static_cast<std::int32_t>(f.num_passes()))};
    return construct(cx, classes.blur_filter, args);
  }
  Result<Value> operator()(const render::ColorMatrixFilter& f) const {
    const Value args[] = {numbers_array(cx, f.matrix)};
    return construct(cx, classes.color_matrix_filter, args);
  }
  Result<Value> operator()(const render::ConvolutionFilter& f) const {
    const Value args[] = {Value(static_cast<std::int32_t>(f.num_matrix_cols)),
                          Value(static_cast<std::int32_t>(f.num_matrix_rows)),
                          numbers_array(cx, f.matrix),
                          Value(static_cast<double>(f.divisor)),
                          Value(static_cast<double>(f.bias)),
                          has(f.flags, flags::CONVOLUTION_PRESERVE_ALPHA),
                          has(f.flags, flags::CONVOLUTION_CLAMP),
                          rgb(f.default_color),
                          alpha(f.default_color)};
    return construct(cx, classes.convolution_filter, args);
  }
  // The map bitmap is not carried back: the read filter's mapBitmap is null.
  Result<Value> operator()(const render::DisplacementMapFilter& f) const {
    const Value point_args[] = {Value(f.map_point_x), Value(f.map_point_y)};
    const Value point = OSTREL_TRY(construct(cx, classes.point, point_args));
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
    return construct(cx, classes.displacement_map_filter, args);
  }
  Result<Value> operator()(const render::DropShadowFilter& f) const {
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
    return construct(cx, classes.drop_shadow_filter, args);
  }
  Result<Value> operator()(const render::GlowFilter& f) const {
    const Value args[] = {rgb(f.color),
                          alpha(f.color),
                          unfixed(f.blur_x),
                          unfixed(f.blur_y),
                          strength(f.strength),
                          passes(f.flags, flags::GLOW_PASSES),
                          has(f.flags, flags::INNER_GLOW),
                          has(f.flags, flags::KNOCKOUT)};
    return construct(cx, classes.glow_filter, args);
  }
  Result<Value> gradient(const render::GradientFilter& f, ClassObject cls) const {
    std::vector<Value> colors, alphas, ratios;
    for (const swf::GradientRecord& r : f.colors) {
      colors.push_back(rgb(r.color));
      alphas.push_back(alpha(r.color));
      ratios.emplace_back(static_cast<std::int32_t>(r.ratio));
    }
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
    return construct(cx, cls, args);
  }
  Result<Value> operator()(const render::GradientBevelFilter& f) const {
    return gradient(f, classes.gradient_bevel_filter);
  }
  Result<Value> operator()(const render::GradientGlowFilter& f) const {
    return gradient(f, classes.gradient_glow_filter);
  }
  // No shader filter record holds a script Shader object yet (none can be
  // converted from script, and SWF files carry none).
  Result<Value> operator()(const render::ShaderFilter&) const { base::fatal("ShaderObject was not an ObjectWrapper"); }
};

}  // namespace

Result<Value> filter_to_object(Context& cx, const render::Filter& filter) {
  return std::visit(Builder{cx, cx.avm2.classes()}, static_cast<const render::FilterVariant&>(filter));
}

}  // namespace kestrune::avm2::filters
