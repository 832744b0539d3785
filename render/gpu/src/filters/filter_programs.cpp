/*
 * Creates the filter programs and sends each filter to the one that draws it.
 * FilterPrograms::apply visits the filter variant and brings the results to one form: a target,
 * nothing drawn, or an error. Where nothing was drawn it copies the region, so on success the
 * caller gets a target in every case.
 */
#include "render/gpu/filters.hpp"

#include "render/gpu/filters/reports.hpp"
#include "render/gpu/surface.hpp"
#include "base/overloaded.hpp"

namespace render::gpu {

base::Result<FilterPrograms, ::gpu::Error> FilterPrograms::create(const ::gpu::Device& device, const Shaders& shaders) {
  return FilterPrograms{OSTREL_TRY(BlurProgram::create(device, shaders)),
                        OSTREL_TRY(ColorMatrixProgram::create(device, shaders)),
                        OSTREL_TRY(GlowProgram::create(device, shaders)),
                        OSTREL_TRY(BevelProgram::create(device, shaders)),
                        OSTREL_TRY(DisplacementMapProgram::create(device, shaders)),
                        ShaderFilterProgram{}};
}

base::Result<CommandTarget, ::gpu::Error> FilterPrograms::apply(FilterContext& context, const FilterInput& input,
                                                                const Filter& filter) const {
  using Drawn = base::Result<std::optional<CommandTarget>, ::gpu::Error>;
  // Some programs always return a target, others an optional one. This lifts the first kind into
  // the second, so that the visitor's branches share one return type, as std::visit requires.
  auto some = [](base::Result<CommandTarget, ::gpu::Error> target) -> Drawn {
    if (!target) return std::unexpected(std::move(target.error()));
    return std::optional<CommandTarget>(std::move(*target));
  };
  // None when the filter drew nothing: the region is copied instead.
  Drawn drawn = std::visit(
      base::Overloaded{
          [&](const BevelFilter& f) { return some(bevel.apply(context, input, f, blur)); },
          [&](const BlurFilter& f) { return blur.apply(context, input, f); },
          [&](const ColorMatrixFilter& f) { return some(color_matrix.apply(context, input, f)); },
          [&](const DisplacementMapFilter& f) { return displacement_map.apply(context, input, f); },
          [&](const DropShadowFilter& f) {
            // A drop shadow is drawn as a glow moved by an offset; the plain glow below passes a
            // zero offset. Both borrow the shared blur program.
            return some(glow.apply(context, input, glow_of_drop_shadow(f), blur, drop_shadow_offset(f)));
          },
          [&](const GlowFilter& f) {
            return some(glow.apply(context, input, f, blur, {0, 0}));
          },
          [&](const ShaderFilter& f) { return shader.apply(context, input, f); },
          [&](const auto&) -> Drawn {
            report_unsupported_filter(filter);
            return std::optional<CommandTarget>();
          },
      },
      static_cast<const FilterVariant&>(filter));
  // The error has to be handled first, because the next line dereferences the result.
  if (!drawn) return std::unexpected(std::move(drawn.error()));
  // Covers a blur too small to change anything, a missing displacement map and unsupported filters
  // alike.
  if (!*drawn) drawn->emplace(OSTREL_TRY(color_matrix.copy(context, input)));
  CommandTarget target = std::move(**drawn);
  // Runs for drawn and copied targets alike, and a failure here fails the whole call.
  OSTREL_TRY(target.ensure_cleared(context.encoder));
  return target;
}

}  // namespace render::gpu
