#pragma once
// The Pixel Bender shader filter: the filter's shader run over the input into
// a fresh target of its size, the first image argument reading the input. Its
// GPU objects belong to the compiled shader. A run that fails (a movie's bad
// shader or arguments) is logged once per shader and draws nothing, so the
// framework passes the input on unchanged.
#include <optional>

#include "render/filters.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

class CommandTarget;

class ShaderFilterProgram {
public:
  // None: no pass was drawn.
  base::Result<std::optional<CommandTarget>, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                                 const ShaderFilter& filter) const;
};

}  // namespace render::gpu
