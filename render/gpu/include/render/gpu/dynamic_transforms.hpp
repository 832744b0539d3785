#pragma once
// DynamicTransforms: room for 200 per-draw Transforms records, bound one at a
// time by dynamic offset. Each chunk's records are written to its start before
// the chunk's pass.
#include <cstdint>

#include "base/result.hpp"
#include "gpu/device.hpp"

namespace render::gpu {

class Descriptors;

struct DynamicTransforms {
  static base::Result<DynamicTransforms, ::gpu::Error> create(const Descriptors& descriptors);
  ::gpu::Buffer buffer;
  ::gpu::BindGroup bind_group;
};

}  // namespace render::gpu
