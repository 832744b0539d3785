// Names of the layer's enumerations, as debug output and messages show them.
#include "gpu/error.hpp"
#include "gpu/types.hpp"

namespace gpu {

// The views point at string literals and stay valid for the whole run. The switch has no
// `default`, so a compiler that checks switches can point out a new enumerator without a case.
std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NoAdapter: return "no adapter";
    case ErrorKind::RequestDevice: return "device request failed";
    case ErrorKind::Surface: return "surface error";
    case ErrorKind::SurfaceOutdated: return "surface outdated";
    case ErrorKind::OutOfMemory: return "out of memory";
    case ErrorKind::Validation: return "validation error";
    case ErrorKind::ShaderCompile: return "shader compilation failed";
    case ErrorKind::Map: return "buffer map failed";
    case ErrorKind::Device: return "device error";
  }
  // Reached by a value without a case, such as a number cast to the enumeration.
  return "unknown error";
}

std::string_view backend_name(Backend backend) {
  switch (backend) {
    case Backend::Noop: return "Noop";
    case Backend::Vulkan: return "Vulkan";
    case Backend::Metal: return "Metal";
    case Backend::Dx12: return "Dx12";
    case Backend::Gl: return "Gl";
    case Backend::BrowserWebGpu: return "BrowserWebGpu";
  }
  return "Unknown";
}

std::string_view device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::Other: return "Other";
    case DeviceType::IntegratedGpu: return "IntegratedGpu";
    case DeviceType::DiscreteGpu: return "DiscreteGpu";
    case DeviceType::VirtualGpu: return "VirtualGpu";
    case DeviceType::Cpu: return "Cpu";
  }
  return "Other";
}

// Component size times count: Float32x3 is 3 * 4 = 12 bytes, Unorm8x4 is 4 * 1 = 4.
// Device::create_render_pipeline adds this to an attribute's offset to check it against the
// stride.
std::uint32_t vertex_format_size(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float32: return 4;
    case VertexFormat::Float32x2: return 8;
    case VertexFormat::Float32x3: return 12;
    case VertexFormat::Float32x4: return 16;
    case VertexFormat::Unorm8x4: return 4;
    case VertexFormat::Uint32: return 4;
  }
  // With 0 that stride check tests the offset alone.
  return 0;
}

}  // namespace gpu
