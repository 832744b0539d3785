#pragma once
// The Pixel Bender shader filter. Its GPU objects belong to the Pixel Bender
// run, which does not run shaders on the GPU yet: until it does, the filter
// draws nothing (reported once) and the framework copies the input.
#include <optional>

#include "render/filters.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

class ShaderFilterProgram {
public:
  // None: no pass was drawn.
  base::Result<std::optional<CommandTarget>, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                                 const ShaderFilter& filter) const;
};

}  // namespace render::gpu
