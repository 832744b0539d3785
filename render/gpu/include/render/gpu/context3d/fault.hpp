#pragma once
// Why a Stage3D command or draw was refused. Each refusal leaves the context as
// it was before the command; each kind is logged once per context, so a script
// that repeats the same mistake every frame does not flood the log.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/log_targets.hpp"

namespace render::gpu {

// X(kind, message template)
#define OSTREL_CONTEXT3D_FAULTS(X)                                                                       \
  X(SlotOutOfRange, "{}: index {} is not between 0 and 7")                                               \
  X(NoRenderTarget, "drawTriangles: there is no render target")                                          \
  X(MissingShaders, "Missing shaders!")                                                                  \
  X(ShaderTranslation, "drawTriangles: the program cannot be used: {}")                                  \
  X(AttributesExceedStride, "Total size of bound vertex attributes {} exceeds data_bytes_per_vertex {}") \
  X(NegativeTriangleCount, "drawTriangles: negative triangle count {}")                                  \
  X(DrawPastIndexBuffer, "drawTriangles: indices {} to {} reach past the {} indices of the buffer")      \
  X(IndexPastVertices, "drawTriangles: index {} is past the {} vertices of the buffer at va{}")          \
  X(SampledRenderTarget, "drawTriangles: the texture at fs{} is the current render target")              \
  X(UploadPastEnd, "{}: bytes {} to {} reach past the {} bytes of the buffer")                           \
  X(UploadMisaligned, "{}: {} bytes is not a whole number of 32-bit words")                              \
  X(ConstantsPastEnd, "setProgramConstants: registers {} to {} reach past the {} registers")             \
  X(CopySourceTooShort, "uploadToTexture: {} bytes of source for {} rows of {} bytes")                   \
  X(CopyLayerOutOfRange, "uploadToTexture: layer {} of a texture of {} layers")                          \
  X(BufferTooLarge, "{}: {} bytes is more than the device's buffers hold ({})")                          \
  X(UnusableBuffer, "{}: the buffer could not be made and cannot be used")                               \
  X(RenderTargetCompressed, "setRenderToTexture: a compressed texture cannot be rendered to")            \
  X(RenderTargetLayer, "setRenderToTexture: surface {} of a texture of {} layers")                       \
  X(UnsupportedSamples, "setRenderToTexture: {} samples are not supported for this format")              \
  X(BackBufferSize, "configureBackBuffer: {} x {} is not a size the device can render")                  \
  X(Device, "{}: the GPU refused it: {}")

enum class Context3DFault : std::uint8_t {
#define OSTREL_CONTEXT3D_FAULT_ENUM(kind, message) kind,
  OSTREL_CONTEXT3D_FAULTS(OSTREL_CONTEXT3D_FAULT_ENUM)
#undef OSTREL_CONTEXT3D_FAULT_ENUM
};

std::string_view context3d_fault_message(Context3DFault fault);
inline constexpr std::size_t kContext3DFaultCount = 0
#define OSTREL_CONTEXT3D_FAULT_COUNT(kind, message) +1
    OSTREL_CONTEXT3D_FAULTS(OSTREL_CONTEXT3D_FAULT_COUNT)
#undef OSTREL_CONTEXT3D_FAULT_COUNT
    ;

inline constexpr std::string_view LOG_TARGET_CONTEXT3D = "kestrune_render_gpu::context3d";

// The fault's message with its details filled in.
template <class... Args>
std::string fault_text(Context3DFault fault, Args&&... args) {
  return fmt::format(fmt::runtime(context3d_fault_message(fault)), std::forward<Args>(args)...);
}

// The kinds already logged by one context.
class FaultLog {
public:
  // Logs the fault at error level the first time its kind occurs.
  template <class... Args>
  void report(Context3DFault fault, Args&&... args) {
    if (!logged(fault)) report_text(fault, fault_text(fault, std::forward<Args>(args)...));
  }
  // The message already written out.
  void report_text(Context3DFault fault, std::string_view message) {
    const auto index = static_cast<std::size_t>(fault);
    if (logged_.test(index)) return;
    logged_.set(index);
    base::log::write(LOG_TARGET_CONTEXT3D, base::log::Level::Error, message);
  }
  bool logged(Context3DFault fault) const { return logged_.test(static_cast<std::size_t>(fault)); }

private:
  std::bitset<kContext3DFaultCount> logged_;
};

}  // namespace render::gpu
