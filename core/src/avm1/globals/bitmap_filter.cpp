// The conversions between filter objects and the engine's render::Filter,
// and BitmapFilter.clone. Radii, angles and distances are 16.16 fixed point
// in the engine, strengths signed 8.8.
#include "core/avm1/globals/bitmap_filter.hpp"

#include <cmath>

#include "base/fatal.hpp"
#include "bitmap_filter_kinds.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

namespace {

namespace flags = swf::filter_flags;

using filter_numbers::fixed16;
double unfixed(swf::Fixed16 f) { return f.to_f64(); }

// Stored strengths above 127.996 do not fit the engine's signed value.
swf::Fixed8 strength_to_engine(std::uint16_t s) { return filter_numbers::strength_fixed8(s / 256.0); }
// Both sides count in 1/256 steps, so a raw 384 is stored as 384, a strength of 1.5. The record is
// unsigned: without the test, a raw -1 would wrap to 65535 instead of reading as 0.
std::uint16_t strength_from_engine(swf::Fixed8 s) { return s.raw < 0 ? 0 : static_cast<std::uint16_t>(s.raw); }

// Callers add these results up instead of OR-ing them, which gives the same byte only while each
// flag appears once and no two terms share a bit.
std::uint8_t bit(bool on, std::uint8_t flag) { return on ? flag : 0; }

using filter_numbers::bevel_type_flags;
using filter_numbers::bevel_type_of_flags;
// Bevel and gradient filters: passes in the low four bits, the source always
// composited.
std::uint8_t bevel_flags(std::int32_t quality, BevelFilterType type, bool knockout) {
  // The quality is added without a mask, so it must already fit in the four pass bits; 16 would
  // carry into the flag bits above them.
  return static_cast<std::uint8_t>(quality + bevel_type_flags(type) + flags::COMPOSITE_SOURCE +
                                   bit(knockout, flags::KNOCKOUT));
}

// ----- record to engine filter, one overload per record -----

render::Filter to_engine(const avm1::BlurFilter& r) {
  // The pass count sits above three low bits that stay zero: quality 3 becomes 24. The largest
  // count the byte can hold is 31, stored as 248.
  return render::BlurFilter{fixed16(r.blur_x), fixed16(r.blur_y), static_cast<std::uint8_t>(r.quality << 3)};
}
// The fields are filled by position, so their order here must follow the engine struct's
// declaration.
render::Filter to_engine(const avm1::DropShadowFilter& r) {
  // The hide flag is stored inverted: the source is composited unless the record hides the object.
  // Quality is masked to the pass bits so that a large value cannot disturb the other flags.
  return render::DropShadowFilter{
      r.color,
      fixed16(r.blur_x),
      fixed16(r.blur_y),
      fixed16(r.angle),
      fixed16(r.distance),
      strength_to_engine(r.strength),
      static_cast<std::uint8_t>(bit(r.inner, flags::INNER_SHADOW) + bit(r.knockout, flags::KNOCKOUT) +
                                bit(!r.hide_object, flags::COMPOSITE_SOURCE) +
                                (r.quality & flags::DROP_SHADOW_PASSES))};
}
render::Filter to_engine(const avm1::GlowFilter& r) {
  // The record has no option to hide the source, so the composite bit is set unconditionally.
  return render::GlowFilter{
      r.color, fixed16(r.blur_x), fixed16(r.blur_y), strength_to_engine(r.strength),
      static_cast<std::uint8_t>(bit(r.inner, flags::INNER_GLOW) + bit(r.knockout, flags::KNOCKOUT) +
                                flags::COMPOSITE_SOURCE + (r.quality & flags::GLOW_PASSES))};
}
render::Filter to_engine(const avm1::BevelFilter& r) {
  // Shadow goes before highlight in this positional list; exchanging the two would swap the lit
  // and shaded edges.
  return render::BevelFilter{r.shadow,
                             r.highlight,
                             fixed16(r.blur_x),
                             fixed16(r.blur_y),
                             fixed16(r.angle),
                             fixed16(r.distance),
                             strength_to_engine(r.strength),
                             bevel_flags(r.quality, r.type, r.knockout)};
}
// Serves both gradient kinds, whose records have the same type. The result does not say which kind
// it is, so avm1_to_filter wraps it in the bevel or glow type according to the payload.
render::GradientFilter gradient_to_engine(const avm1::GradientFilter& r) {
  // Clamping the count keeps the iterator range below inside the record's fixed entry array.
  const std::size_t n = std::min<std::size_t>(r.count, avm1::GradientFilter::kMaxEntries);
  return render::GradientFilter{{r.entries.begin(), r.entries.begin() + static_cast<std::ptrdiff_t>(n)},
                                fixed16(r.blur_x),
                                fixed16(r.blur_y),
                                fixed16(r.angle),
                                fixed16(r.distance),
                                strength_to_engine(r.strength),
                                bevel_flags(r.quality, r.type, r.knockout)};
}
render::Filter to_engine(const avm1::ColorMatrixFilter& r) { return render::ColorMatrixFilter{r.matrix}; }
render::Filter to_engine(const avm1::ConvolutionFilter& r) {
  render::ConvolutionFilter f;
  // Rows come from the y size and columns from the x size; from_engine crosses them back the same
  // way.
  f.num_matrix_rows = r.matrix_y;
  f.num_matrix_cols = r.matrix_x;
  // The record's matrix is exactly its columns by rows: a longer list is cut.
  f.matrix = r.matrix;
  // A list that is too short is padded with zeros: a 3 by 3 matrix given 5 values gets 4 more. If
  // either size is zero the matrix ends up empty. One factor is widened first so that the product
  // is computed as size_t.
  f.matrix.resize(std::size_t{r.matrix_x} * r.matrix_y, 0.0f);
  f.divisor = r.divisor;
  f.bias = r.bias;
  f.default_color = r.color;
  f.flags = static_cast<std::uint8_t>(bit(r.preserve_alpha, flags::CONVOLUTION_PRESERVE_ALPHA) +
                                      bit(r.clamp, flags::CONVOLUTION_CLAMP));
  return f;
}

// The map's texture is registered (and its pending pixels uploaded) now; a
// store the renderer refuses leaves the filter without a map.
render::Filter displacement_to_engine(Activation& activation, const avm1::DisplacementMapFilter& r) {
  // This conversion needs the renderer, reached through the activation, so it stands apart from
  // the one-argument to_engine overloads.
  render::DisplacementMapFilter f;
  // A record without a bitmap never touches the renderer; its other settings are still converted.
  if (r.map_bitmap) {
    auto handle = r.map_bitmap->bitmap_handle(activation.context().player.render_backend());
    if (handle) f.map_bitmap = *handle;
  }
  f.map_point_x = r.map_point_x;
  f.map_point_y = r.map_point_y;
  f.color = r.color;
  f.scale_x = r.scale_x;
  f.scale_y = r.scale_y;
  // Just the low eight bits of each component are kept, so values from 0 to 255 survive a round
  // trip unchanged.
  f.component_x = static_cast<std::uint8_t>(r.component_x);
  f.component_y = static_cast<std::uint8_t>(r.component_y);
  f.mode = r.mode;
  return f;
}

// ----- engine filter to record -----

// The texture cannot become a store again: a filter read back has no map.
avm1::DisplacementMapFilter from_engine(const render::DisplacementMapFilter& f) {
  avm1::DisplacementMapFilter r;
  r.map_point_x = f.map_point_x;
  r.map_point_y = f.map_point_y;
  r.component_x = f.component_x;
  r.component_y = f.component_y;
  r.scale_x = f.scale_x;
  r.scale_y = f.scale_y;
  r.color = f.color;
  r.mode = f.mode;
  return r;
}

avm1::BlurFilter from_engine(const render::BlurFilter& f) {
  // Undoes the shift made by to_engine: flags of 24 give quality 3. Anything in the low three bits
  // is dropped.
  return {unfixed(f.blur_x), unfixed(f.blur_y), static_cast<std::int32_t>(f.flags >> 3)};
}
avm1::DropShadowFilter from_engine(const render::DropShadowFilter& f) {
  avm1::DropShadowFilter r;
  r.distance = unfixed(f.distance);
  r.angle = unfixed(f.angle);
  r.blur_x = unfixed(f.blur_x);
  r.blur_y = unfixed(f.blur_y);
  r.color = f.color;
  r.quality = f.flags & flags::DROP_SHADOW_PASSES;
  r.strength = strength_from_engine(f.strength);
  r.inner = (f.flags & flags::INNER_SHADOW) != 0;
  r.knockout = (f.flags & flags::KNOCKOUT) != 0;
  // Inverse of the test in to_engine: a missing composite bit means that the object itself is
  // hidden.
  r.hide_object = (f.flags & flags::COMPOSITE_SOURCE) == 0;
  return r;
}
// The composite bit is not read, since the record has nowhere to keep it. A filter that arrives
// without it will have it set when converted back.
avm1::GlowFilter from_engine(const render::GlowFilter& f) {
  avm1::GlowFilter r;
  r.blur_x = unfixed(f.blur_x);
  r.blur_y = unfixed(f.blur_y);
  r.color = f.color;
  r.quality = f.flags & flags::GLOW_PASSES;
  r.strength = strength_from_engine(f.strength);
  r.inner = (f.flags & flags::INNER_GLOW) != 0;
  r.knockout = (f.flags & flags::KNOCKOUT) != 0;
  return r;
}
avm1::BevelFilter from_engine(const render::BevelFilter& f) {
  avm1::BevelFilter r;
  r.distance = unfixed(f.distance);
  r.angle = unfixed(f.angle);
  r.blur_x = unfixed(f.blur_x);
  r.blur_y = unfixed(f.blur_y);
  r.highlight = f.highlight_color;
  r.shadow = f.shadow_color;
  r.quality = f.flags & flags::BEVEL_PASSES;
  r.strength = strength_from_engine(f.strength);
  r.knockout = (f.flags & flags::KNOCKOUT) != 0;
  // The type is decoded from the same flag byte that bevel_flags builds, so both helpers must
  // agree on the bits.
  r.type = bevel_type_of_flags(f.flags);
  return r;
}
avm1::GradientFilter from_engine(const render::GradientFilter& f) {
  avm1::GradientFilter r;
  // Colors beyond the record's capacity are dropped, and entries past the copied ones keep their
  // defaults. The count is stored in one byte, so the capacity must not exceed 255.
  const std::size_t n = std::min(f.colors.size(), avm1::GradientFilter::kMaxEntries);
  std::copy_n(f.colors.begin(), n, r.entries.begin());
  r.count = static_cast<std::uint8_t>(n);
  r.distance = unfixed(f.distance);
  r.angle = unfixed(f.angle);
  r.blur_x = unfixed(f.blur_x);
  r.blur_y = unfixed(f.blur_y);
  r.strength = strength_from_engine(f.strength);
  r.quality = f.flags & flags::BEVEL_PASSES;
  r.type = bevel_type_of_flags(f.flags);
  r.knockout = (f.flags & flags::KNOCKOUT) != 0;
  return r;
}
avm1::ColorMatrixFilter from_engine(const render::ColorMatrixFilter& f) { return {f.matrix}; }
avm1::ConvolutionFilter from_engine(const render::ConvolutionFilter& f) {
  avm1::ConvolutionFilter r;
  r.matrix_x = f.num_matrix_cols;
  r.matrix_y = f.num_matrix_rows;
  // Copied at whatever length the engine filter has; to_engine fits it to columns by rows on the
  // way back.
  r.matrix = f.matrix;
  r.divisor = f.divisor;
  r.bias = f.bias;
  r.color = f.default_color;
  r.preserve_alpha = (f.flags & flags::CONVOLUTION_PRESERVE_ALPHA) != 0;
  r.clamp = (f.flags & flags::CONVOLUTION_CLAMP) != 0;
  return r;
}

template <class Payload>
NativeObject payload_of(gc::Mutation& mc, typename Payload::RecordType record) {
  // Each call allocates a new cell and moves the record into it, so no two payloads built here
  // share a record.
  return NativeObject(Payload{gc::GcCell<typename Payload::RecordType>::make(mc, std::move(record))});
}

// A copy of a filter payload with its own record; none for other payloads.
std::optional<NativeObject> copy_payload(gc::Mutation& mc, const NativeObject& native) {
  std::optional<NativeObject> copy;
  std::visit(
      [&](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        // A payload counts as a filter if it names a RecordType. The borrowed record is passed by
        // value, which makes the copy: later changes to the original's record do not reach the
        // clone's.
        if constexpr (requires { typename P::RecordType; }) copy = payload_of<P>(mc, *p.record.borrow());
      },
      native.payload());
  return copy;
}

Result<Value> clone(Activation& activation, Object self, std::span<const Value>) {
  // Called on an object whose payload is not a filter, clone returns a default Value and creates
  // nothing.
  const auto copy = copy_payload(activation.mc(), self.native());
  if (!copy) return Value();
  // The prototype is read from the object itself, not from the system prototypes, so a clone
  // follows one that script has replaced. Other properties set on the object are not carried over.
  const std::optional<Value> proto = self.get_local_stored(activation, activation.common().str_dunder_proto());
  return Value(Object::make(activation.strings(), proto, *copy));
}

}  // namespace

// Returns an empty optional when the object's native payload is not a filter, so callers must
// check before using the result.
std::optional<render::Filter> avm1_to_filter(Activation& activation, Object object) {
  std::optional<render::Filter> filter;
  std::visit(
      [&](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        // The special cases must come before the general RecordType test. These payloads have
        // records too, but no to_engine overload accepts them, so the general branch would not
        // compile for them.
        if constexpr (std::is_same_v<P, native::DisplacementMapFilter>) {
          filter = displacement_to_engine(activation, *p.record.borrow());
        } else if constexpr (std::is_same_v<P, native::GradientBevelFilter>) {
          filter = render::GradientBevelFilter{gradient_to_engine(*p.record.borrow())};
        } else if constexpr (std::is_same_v<P, native::GradientGlowFilter>) {
          filter = render::GradientGlowFilter{gradient_to_engine(*p.record.borrow())};
        } else if constexpr (requires { typename P::RecordType; }) {
          // A new payload type with a RecordType lands here and needs its own to_engine overload
          // before the file builds.
          filter = to_engine(*p.record.borrow());
        }
      },
      object.native().payload());
  return filter;
}

Object filter_to_avm1(Activation& activation, const render::Filter& filter) {
  gc::Mutation& mc = activation.mc();
  const SystemPrototypes& protos = activation.prototypes();
  // The return type is spelled out because the branches return braced pairs, from which a lambda
  // cannot deduce one. The cast passes std::visit the variant underlying render::Filter.
  const auto [proto, native] = std::visit(
      [&](const auto& f) -> std::pair<Object, NativeObject> {
        using F = std::decay_t<decltype(f)>;
        // Types are compared exactly, so the two gradient kinds get different prototypes although
        // the same from_engine overload reads both. An engine filter kind with no branch still
        // compiles and reaches the fatal call at run time.
        if constexpr (std::is_same_v<F, render::BlurFilter>)
          return {protos.blur_filter, payload_of<native::BlurFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::DropShadowFilter>)
          return {protos.drop_shadow_filter, payload_of<native::DropShadowFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::GlowFilter>)
          return {protos.glow_filter, payload_of<native::GlowFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::BevelFilter>)
          return {protos.bevel_filter, payload_of<native::BevelFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::GradientBevelFilter>)
          return {protos.gradient_bevel_filter, payload_of<native::GradientBevelFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::GradientGlowFilter>)
          return {protos.gradient_glow_filter, payload_of<native::GradientGlowFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::ColorMatrixFilter>)
          return {protos.color_matrix_filter, payload_of<native::ColorMatrixFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::ConvolutionFilter>)
          return {protos.convolution_filter, payload_of<native::ConvolutionFilter>(mc, from_engine(f))};
        else if constexpr (std::is_same_v<F, render::DisplacementMapFilter>)
          return {protos.displacement_map_filter, payload_of<native::DisplacementMapFilter>(mc, from_engine(f))};
        else base::fatal("There should be no way for a ShaderFilter to exist in AVM1-reachable world");
      },
      static_cast<const render::FilterVariant&>(filter));
  // Every call builds a new script object, so converting one engine filter twice yields two
  // objects with separate records.
  return Object::make(activation.strings(), Value(proto), native);
}

std::span<const Declaration> prototype_declarations() {
  // The table is static because the returned span only points at it and is used after this
  // function returns.
  static const Declaration t[] = {decl::method("clone", clone)};
  return t;
}

}  // namespace kestrune::avm1::globals::bitmap_filter
