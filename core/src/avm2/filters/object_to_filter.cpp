// A flash.filters object to the renderer's filter record, slot by slot.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/filters/conversions.hpp"
#include "core/avm2/filters/shader_object.hpp"
#include "core/avm2/pixel_bender/shader_job.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/runtime/filter_numbers.hpp"
#include "filter_slots.hpp"

namespace kestrune::avm2::filters {

namespace {

namespace flags = swf::filter_flags;
namespace nums = filter_numbers;

constexpr std::string_view kLogTarget = "kestrune_core::avm2::filters";

// Yields the flag or 0, so optional flags can be ORed into a filter's flag byte without branches.
std::uint8_t bit(bool on, std::uint8_t flag) { return on ? flag : 0; }

// The slots of one filter object, through the script machine's coercions.
struct Slots {
  // A reference, so the context has to outlive the Slots. object_to_filter makes one as a
  // temporary that lasts until the chosen reader returns.
  Context& cx;
  Object object;

  Value at(std::uint32_t slot) const { return object->get_slot(slot); }
  // Numeric values are returned without a coercion call. Other values go through coerce_to_number,
  // which can run a script's own valueOf and so can fail; the error goes straight up to the
  // caller.
  Result<double> number(std::uint32_t slot) const {
    const Value v = at(slot);
    if (v.is_numeric()) return v.is_integer() ? static_cast<double>(v.as_integer()) : v.as_number();
    return v.coerce_to_number(cx);
  }
  Result<float> single(std::uint32_t slot) const { return static_cast<float>(OSTREL_TRY(number(slot))); }
  // Wraps as ECMAScript's ToUint32 does: -1 becomes 4294967295 and NaN becomes 0, so readers that
  // need a range clamp the result themselves.
  Result<std::uint32_t> u32(std::uint32_t slot) const { return at(slot).coerce_to_u32(cx); }
  Result<std::int32_t> i32(std::uint32_t slot) const { return at(slot).coerce_to_i32(cx); }
  bool boolean(std::uint32_t slot) const { return at(slot).coerce_to_boolean(); }

  Result<swf::Fixed16> radius(std::uint32_t slot) const { return nums::blur_radius(OSTREL_TRY(number(slot))); }
  Result<swf::Fixed16> angle(std::uint32_t slot) const { return nums::angle_fixed16(OSTREL_TRY(number(slot))); }
  Result<swf::Fixed16> distance(std::uint32_t slot) const { return nums::fixed16(OSTREL_TRY(number(slot))); }
  Result<swf::Fixed8> strength(std::uint32_t slot) const { return nums::strength_fixed8(OSTREL_TRY(number(slot))); }
  // A negative quality is a large unsigned one: 15.
  Result<std::uint8_t> passes(std::uint32_t slot) const {
    // The cap keeps the count within four bits, so the cast loses nothing and there is room for it
    // in a flag byte: 3 stays 3, 20 becomes 15.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(OSTREL_TRY(u32(slot)), 15));
  }
  // Joins two slots into one record colour. The colour is coerced before the alpha, so its error
  // is the one reported when both would fail.
  Result<swf::Color> color(std::uint32_t color_slot, std::uint32_t alpha_slot) const {
    const std::uint32_t rgb = OSTREL_TRY(u32(color_slot));
    return swf::Color::from_rgb(rgb, nums::alpha_byte(OSTREL_TRY(number(alpha_slot))));
  }
  Result<std::uint8_t> type_flags(std::uint32_t slot) const {
    const AvmString text = OSTREL_TRY(at(slot).coerce_to_string(cx));
    return nums::bevel_type_flags(nums::bevel_type_of(text.as_wstr()));
  }
};

// The radii and strength every blurred kind has; the passes come back for
// the kind's flag byte.
template <class F>
Result<std::uint8_t> blurred(const Slots& s, F& f, std::uint32_t blur_x, std::uint32_t blur_y, std::uint32_t strength,
                             std::uint32_t quality) {
  // A failed coercion returns at once and leaves f half filled; the readers then pass the error on
  // and drop f. The pass count is returned, not stored, because each kind combines it with
  // different flags.
  f.blur_x = OSTREL_TRY(s.radius(blur_x));
  f.blur_y = OSTREL_TRY(s.radius(blur_y));
  f.strength = OSTREL_TRY(s.strength(strength));
  return s.passes(quality);
}
// The same with the offset of the kinds that cast one.
template <class F>
Result<std::uint8_t> offset(const Slots& s, F& f, std::uint32_t blur_x, std::uint32_t blur_y, std::uint32_t strength,
                            std::uint32_t quality, std::uint32_t angle, std::uint32_t distance) {
  // Read ahead of the radii, so an angle that fails to coerce is the error reported even if a blur
  // slot would fail too.
  f.angle = OSTREL_TRY(s.angle(angle));
  f.distance = OSTREL_TRY(s.distance(distance));
  return blurred(s, f, blur_x, blur_y, strength, quality);
}

// The elements of an Array, each copied out under its own short borrow.
std::optional<ArrayObject> array_of(const Value& v) { return ArrayObject::from(v); }
// The borrow ends with this call. Coercing an element can run script that changes the array, so no
// borrow is held across the loops, and the length is a snapshot that may be out of date by the
// time an element is read.
std::uint64_t length_of(ArrayObject array) { return array->storage().borrow()->length(); }
// An element that get_element does not find reads as undefined, which is NaN once coerced to a
// number. color_matrix and gradient_records_from_arrays call get_element themselves because they
// treat that case differently.
Value element_or_undefined(ArrayObject array, std::uint64_t i) {
  return array_object::get_element(array, i).value_or(Value());
}

Result<render::Filter> bevel(const Slots& s) {
  namespace b = slots::bevel;
  render::BevelFilter f;
  f.shadow_color = OSTREL_TRY(s.color(b::shadow_color, b::shadow_alpha));
  f.highlight_color = OSTREL_TRY(s.color(b::highlight_color, b::highlight_alpha));
  // Fills the blur, strength and offset fields of f; only the passes come back, to be ORed
  // unshifted into the flags.
  const std::uint8_t passes = OSTREL_TRY(
      offset(s, f, b::blur_x, b::blur_y, b::strength, b::quality, b::angle, b::distance));
  // The source is composited whatever the slots say; only knockout, the passes and the type vary.
  // The type string is coerced last, after the other slots have succeeded.
  f.flags = static_cast<std::uint8_t>(flags::COMPOSITE_SOURCE | bit(s.boolean(b::knockout), flags::KNOCKOUT) | passes |
                                      OSTREL_TRY(s.type_flags(b::type)));
  return f;
}

// Reads its radii directly instead of through blurred(), since this kind has no strength to fill.
Result<render::Filter> blur(const Slots& s) {
  namespace b = slots::blur;
  render::BlurFilter f;
  f.blur_x = OSTREL_TRY(s.radius(b::blur_x));
  f.blur_y = OSTREL_TRY(s.radius(b::blur_y));
  // Here the passes start at bit 3 and no other flag is set: quality 3 gives 3 << 3 = 24, and the
  // cap of 15 gives 120, which still fits the byte.
  f.flags = static_cast<std::uint8_t>(OSTREL_TRY(s.passes(b::quality)) << 3);
  return f;
}

Result<render::Filter> color_matrix(const Slots& s) {
  render::ColorMatrixFilter f;
  const auto array = array_of(s.at(slots::color_matrix::_matrix));
  // A slot that holds no Array is not an error: the record keeps its initial matrix.
  if (!array) return f;
  // Elements beyond the record's matrix are ignored, and a shorter array leaves the remaining
  // entries at their initial values.
  const std::uint64_t n = std::min<std::uint64_t>(length_of(*array), f.matrix.size());
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::optional<Value> v = array_object::get_element(*array, i);
    // A hole keeps the entry's initial value instead of becoming NaN.
    if (!v) continue;
    // The same shortcut as Slots::number, for a value that comes from an array and not from a
    // slot.
    const double number = v->is_numeric() ? (v->is_integer() ? v->as_integer() : v->as_number())
                                          : OSTREL_TRY(v->coerce_to_number(s.cx));
    f.matrix[i] = static_cast<float>(number);
  }
  return f;
}

// The matrix is exactly columns x rows entries, both at most 255, so the
// record agrees with itself and a huge declared size reads no more than
// 65,025 elements.
Result<render::Filter> convolution(const Slots& s) {
  namespace c = slots::convolution;
  render::ConvolutionFilter f;
  // Clamped before the product is formed, so the allocation below stays bounded. A side of 300
  // becomes 255, and so does -1, which wraps to a huge unsigned number first.
  const std::uint32_t cols = std::min(OSTREL_TRY(s.u32(c::matrix_x)), nums::kMaxConvolutionSide);
  const std::uint32_t rows = std::min(OSTREL_TRY(s.u32(c::matrix_y)), nums::kMaxConvolutionSide);
  const std::size_t n = std::size_t{cols} * rows;
  // Zeros first, so entries the array does not supply are 0: a 3 x 3 matrix given five elements
  // ends in four zeros. With a side of 0 the matrix is empty.
  f.matrix.assign(n, 0.0f);
  if (const auto array = array_of(s.at(c::matrix))) {
    // Elements past columns x rows are never read or coerced.
    const std::uint64_t present = std::min<std::uint64_t>(length_of(*array), n);
    for (std::uint64_t i = 0; i < present; ++i)
      f.matrix[i] = static_cast<float>(OSTREL_TRY(element_or_undefined(*array, i).coerce_to_number(s.cx)));
  }
  // Both sides were clamped above, so the narrowing keeps their values and the counts still match
  // the matrix size.
  f.num_matrix_cols = static_cast<std::uint8_t>(cols);
  f.num_matrix_rows = static_cast<std::uint8_t>(rows);
  f.divisor = OSTREL_TRY(s.single(c::divisor));
  f.bias = OSTREL_TRY(s.single(c::bias));
  f.default_color = OSTREL_TRY(s.color(c::color, c::alpha));
  f.flags = static_cast<std::uint8_t>(bit(s.boolean(c::preserve_alpha), flags::CONVOLUTION_PRESERVE_ALPHA) |
                                      bit(s.boolean(c::clamp), flags::CONVOLUTION_CLAMP));
  return f;
}

// A value that is no string, null included, means Wrap. A string has to equal one of the four
// names; any other gives error #2008 naming "mode".
Result<render::DisplacementMapFilterMode> displacement_mode(const Slots& s) {
  using Mode = render::DisplacementMapFilterMode;
  const Value v = s.at(slots::displacement::mode);
  if (!v.is_string()) return Mode::Wrap;
  static constexpr std::pair<std::string_view, Mode> kModes[] = {
      {"clamp", Mode::Clamp}, {"ignore", Mode::Ignore}, {"color", Mode::Color}, {"wrap", Mode::Wrap}};
  for (const auto& [name, mode] : kModes)
    if (v.as_string().as_wstr() == wstr::WStr::from_latin1(name)) return mode;
  return std::unexpected(error_messages::make_error_2008(s.cx, "mode"));
}

Result<render::Filter> displacement_map(const Slots& s) {
  namespace d = slots::displacement;
  render::DisplacementMapFilter f;
  f.color = OSTREL_TRY(s.color(d::color, d::alpha));
  // The cast keeps the low eight bits: 257 is stored as 1 and 256 as 0.
  f.component_x = static_cast<std::uint8_t>(OSTREL_TRY(s.u32(d::component_x)));
  f.component_y = static_cast<std::uint8_t>(OSTREL_TRY(s.u32(d::component_y)));
  // A map point that is null or no object leaves the record's initial offset. The slot numbers are
  // a Point's, so the object needs that layout; fractions are dropped, 2.7 becoming 2.
  if (const auto point = s.at(d::map_point).object()) {
    f.map_point_x = OSTREL_TRY((*point)->get_slot(slots::point::x).coerce_to_i32(s.cx));
    f.map_point_y = OSTREL_TRY((*point)->get_slot(slots::point::y).coerce_to_i32(s.cx));
  }
  f.mode = OSTREL_TRY(displacement_mode(s));
  f.scale_x = OSTREL_TRY(s.single(d::scale_x));
  f.scale_y = OSTREL_TRY(s.single(d::scale_y));
  // No slot supplies these, so a record made from a script object starts at a neutral scale.
  f.viewscale_x = f.viewscale_y = 1.0f;
  // Without a map texture the filter passes its input through.
  if (const auto map = BitmapDataObject::from(s.at(d::map_bitmap))) f.map_bitmap = map->texture(s.cx);
  return f;
}

Result<render::Filter> drop_shadow(const Slots& s) {
  namespace d = slots::drop_shadow;
  render::DropShadowFilter f;
  f.color = OSTREL_TRY(s.color(d::color, d::alpha));
  const std::uint8_t passes = OSTREL_TRY(
      offset(s, f, d::blur_x, d::blur_y, d::strength, d::quality, d::angle, d::distance));
  // hide_object is inverted: hiding the object means leaving COMPOSITE_SOURCE out. With all three
  // booleans false the byte is COMPOSITE_SOURCE ORed with the passes.
  f.flags = static_cast<std::uint8_t>(bit(s.boolean(d::inner), flags::INNER_SHADOW) |
                                      bit(s.boolean(d::knockout), flags::KNOCKOUT) |
                                      bit(!s.boolean(d::hide_object), flags::COMPOSITE_SOURCE) | passes);
  return f;
}

Result<render::Filter> glow(const Slots& s) {
  namespace g = slots::glow;
  render::GlowFilter f;
  f.color = OSTREL_TRY(s.color(g::color, g::alpha));
  // A glow has no angle or distance, hence blurred() and not offset().
  const std::uint8_t passes = OSTREL_TRY(blurred(s, f, g::blur_x, g::blur_y, g::strength, g::quality));
  f.flags = static_cast<std::uint8_t>(bit(s.boolean(g::inner), flags::INNER_GLOW) |
                                      bit(s.boolean(g::knockout), flags::KNOCKOUT) | flags::COMPOSITE_SOURCE | passes);
  return f;
}

// Both gradient kinds share one slot layout and differ only in the record type, which decides the
// alternative the returned render::Filter holds. Kind therefore needs every field that offset()
// and this body assign.
template <class Kind>
Result<render::Filter> gradient(const Slots& s) {
  namespace g = slots::gradient;
  Kind f;
  const std::uint8_t passes = OSTREL_TRY(
      offset(s, f, g::_blur_x, g::_blur_y, g::_strength, g::_quality, g::_angle, g::_distance));
  f.flags = static_cast<std::uint8_t>(flags::COMPOSITE_SOURCE | bit(s.boolean(g::_knockout), flags::KNOCKOUT) | passes |
                                      OSTREL_TRY(s.type_flags(g::_type)));
  f.colors = OSTREL_TRY(gradient_records_from_arrays(s.cx, s.at(g::_colors), s.at(g::_alphas), s.at(g::_ratios)));
  return f;
}

// The Shader object is held by the record through a root of the player's
// set; its compiled kernel and arguments are read now, as a job reads them.
// A non-object (null included) is #2007 for "shader"; an object that is no
// Shader, or a run outside a player, cannot give a kernel: #2004.
Result<render::Filter> shader(const Slots& s) {
  namespace sh = slots::shader;
  render::ShaderFilter f;
  // The extensions are coerced before the shader is looked at, so a failure here is reported ahead
  // of a missing shader.
  f.bottom_extension = OSTREL_TRY(s.i32(sh::_bottom_extension));
  f.left_extension = OSTREL_TRY(s.i32(sh::_left_extension));
  f.right_extension = OSTREL_TRY(s.i32(sh::_right_extension));
  f.top_extension = OSTREL_TRY(s.i32(sh::_top_extension));
  const Value value = s.at(sh::_shader);
  if (!value.is_object()) return std::unexpected(error_messages::make_error_2007(s.cx, "shader"));
  const Object object = value.as_object();
  gc::DynamicRootSet* roots = s.cx.player ? s.cx.player->dynamic_roots() : nullptr;
  if (!roots || !value.is_of_type(s.cx.avm2.classes().shader->inner_class()))
    return std::unexpected(error::make_error(s.cx, ErrorId::InvalidParameter));
  // Rooted before the kernel is fetched, so the object is already held while that call runs. If
  // the call fails, the local wrapper is released and no record is made.
  auto wrapper = std::make_shared<ShaderObjectWrapper>(roots->stash(s.cx.mc, object.ptr()), object.kind());
  shader_job::ShaderRun run = OSTREL_TRY(shader_job::compiled_shader_of(s.cx, object));
  f.shader_object = std::move(wrapper);
  f.shader = std::move(run.shader.handle);
  f.shader_args = std::move(run.arguments);
  return f;
}

using Reader = Result<render::Filter> (*)(const Slots&);
// The class is named by a pointer to member because class objects belong to a context; the table
// itself can then be constant and shared by all contexts.
struct KindRow {
  ClassObject SystemClasses::*cls;
  Reader read;
};
// In kind order: the first class the object's class is or inherits from decides.
constexpr KindRow kKinds[] = {
    {&SystemClasses::bevel_filter, bevel},
    {&SystemClasses::blur_filter, blur},
    {&SystemClasses::color_matrix_filter, color_matrix},
    {&SystemClasses::convolution_filter, convolution},
    {&SystemClasses::displacement_map_filter, displacement_map},
    {&SystemClasses::drop_shadow_filter, drop_shadow},
    {&SystemClasses::glow_filter, glow},
    {&SystemClasses::gradient_bevel_filter, gradient<render::GradientBevelFilter>},
    {&SystemClasses::gradient_glow_filter, gradient<render::GradientGlowFilter>},
    {&SystemClasses::shader_filter, shader},
};
// A new filter kind without a row stops the build. Only the count is compared, so a row paired
// with the wrong reader is not caught.
static_assert(std::size(kKinds) == std::variant_size_v<render::FilterVariant>);

}  // namespace

// If any of the three is no Array the list is empty, without an error. Otherwise the shortest
// array sets the count: three colours, two alphas and three ratios make two records.
Result<std::vector<swf::GradientRecord>> gradient_records_from_arrays(Context& cx, const Value& colors,
                                                                      const Value& alphas, const Value& ratios) {
  std::vector<swf::GradientRecord> records;
  const auto c = array_of(colors), a = array_of(alphas), r = array_of(ratios);
  if (!c || !a || !r) return records;
  const std::uint64_t shortest = std::min({length_of(*c), length_of(*a), length_of(*r)});
  // The cap comes before the cast and the reserve, so a huge declared length neither truncates nor
  // allocates for itself. The excess is dropped with a warning.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(shortest, kMaxGradientRecords));
  if (shortest > kMaxGradientRecords)
    base::log::warn(kLogTarget, "Gradient filter of {} colours cut to {}", shortest, kMaxGradientRecords);
  records.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto color = array_object::get_element(*c, i);
    // A hole counts as 0 in each array: black, fully transparent, or ratio 0.
    const std::uint32_t rgb = color ? OSTREL_TRY(color->coerce_to_u32(cx)) : 0;
    const auto alpha = array_object::get_element(*a, i);
    // Rounded to single precision before alpha_byte sees it, whereas Slots::color passes the
    // double on.
    const double alpha_number = alpha ? static_cast<float>(OSTREL_TRY(alpha->coerce_to_number(cx))) : 0.0;
    const auto ratio = array_object::get_element(*r, i);
    const std::uint32_t ratio_number = ratio ? OSTREL_TRY(ratio->coerce_to_u32(cx)) : 0;
    // Ratios above 255 are capped, not wrapped: 300 becomes 255, as does -1 through its unsigned
    // form.
    records.push_back(swf::GradientRecord{static_cast<std::uint8_t>(std::min<std::uint32_t>(ratio_number, 255)),
                                          swf::Color::from_rgb(rgb, nums::alpha_byte(alpha_number))});
  }
  return records;
}

// Finds the kind by class and leaves the rest to that row's reader. A script class that extends
// GlowFilter is read as a glow. An object of no listed class gives error #2005, and a reader's own
// error is returned unchanged.
Result<render::Filter> object_to_filter(Context& cx, Object object) {
  const SystemClasses& classes = cx.avm2.classes();
  const gc::Gc<Class> cls = object->instance_class();
  for (const KindRow& row : kKinds)
    if (cls->has_class_in_chain((classes.*row.cls)->inner_class())) return row.read(Slots{cx, object});
  return std::unexpected(error_messages::make_error_2005(cx, 0, "Filter"));
}

}  // namespace kestrune::avm2::filters
