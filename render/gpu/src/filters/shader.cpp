#include "render/gpu/filters/shader.hpp"

#include "base/log.hpp"
#include "render/gpu/filters/reports.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/surface.hpp"

namespace render::gpu {

base::Result<std::optional<CommandTarget>, ::gpu::Error> ShaderFilterProgram::apply(FilterContext&, const FilterInput&,
                                                                                    const ShaderFilter&) const {
  if (first_filter_report("ShaderFilter")) {
    base::log::warn(LOG_TARGET_FILTERS, "Shader filter not drawn: Pixel Bender shaders do not run on the GPU yet");
  }
  return std::nullopt;
}

}  // namespace render::gpu
