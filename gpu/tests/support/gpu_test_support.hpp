/*
 * Sets up a validated device for each test and gives tests the helpers to compile shaders, create
 * targets and copy textures back to the CPU. SetUp goes from instance to adapter to device and
 * queue, then notes the validation message count; TearDown waits for the device and compares the
 * count again. Results pass through OSTREL_GPU_OK, which records a test failure with the
 * expression's text and otherwise unwraps the value. Read-back copies a texture into a mappable
 * buffer, waits for that submission and strips the row padding.
 */
#pragma once
// What the GPU tests share: a device on the first adapter with the validation
// layers on (any message they report fails the test), small shaders, and
// read-back of textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"

namespace gpu::testing {

template <class T>
T expect_ok(base::Result<T, Error> result, const char* what) {
  if (!result) ADD_FAILURE() << what << ": " << result.error().message;
  return std::move(result).value();
}
// Overload for calls that return no value, so the same macro works on both kinds of result.
inline void expect_ok(base::Result<void, Error> result, const char* what) {
  if (!result) ADD_FAILURE() << what << ": " << result.error().message;
}
#define OSTREL_GPU_OK(expr) ::gpu::testing::expect_ok((expr), #expr)

template <class T>
std::span<const std::byte> bytes_of(const std::vector<T>& values) {
  // This is a view, not a copy: the vector must stay alive and unresized while the span is in use.
  return std::as_bytes(std::span<const T>(values));
}

// Four single bytes with no padding, in the memory order of an Rgba8 texel, which lets vectors of
// it be copied to and from texture data byte for byte.
struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  // The casts make the channels print as numbers; a uint8_t would be streamed as a character.
  return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

class GpuTest : public ::testing::Test {
protected:
  void SetUp() override {
    instance_.emplace(InstanceDescriptor{Backends::all(), InstanceFlags::Validation});
    ASSERT_TRUE(instance_->validation_enabled()) << "the Vulkan validation layers are not installed";
    auto adapter = instance_->request_adapter();
    ASSERT_TRUE(adapter) << adapter.error().message;
    adapter_.emplace(*adapter);
    // Asks for the optional features that the adapter has, so a missing one does not make the
    // device request fail. Tests that depend on one check device().features() themselves.
    Features wanted = adapter_->features() & (Features::TextureCompressionBc | Features::Float32Filterable);
    auto device = adapter_->request_device({"test device", wanted, adapter_->limits()});
    ASSERT_TRUE(device) << device.error().message;
    device_.emplace(device->first);
    queue_.emplace(device->second);
    // Taken last, so that the comparison in TearDown covers what happens from here on.
    messages_before_ = validation_message_count();
  }

  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, when there may be no device.
    // Waiting first lets pending work finish before the messages are counted.
    if (device_) {
      (void)device_->poll(Maintain::wait());
    }
    EXPECT_EQ(validation_message_count(), messages_before_) << "the validation layers reported problems (see log)";
  }

  // These accessors need a completed SetUp, since they dereference the optionals without a check.
  Device& device() { return *device_; }
  Queue& queue() { return *queue_; }
  Adapter& adapter() { return *adapter_; }

  ShaderModule shader(const std::string& source) {
    return OSTREL_GPU_OK(device().create_shader_module({"test shader", source, {}}));
  }

  Texture target(std::uint32_t width, std::uint32_t height, TextureFormat format = TextureFormat::Rgba8Unorm,
                 std::uint32_t samples = 1) {
    // A multisampled target gets attachment use alone, so it can be neither sampled nor passed to
    // read_texture, which needs CopySrc.
    TextureUsage usage = samples == 1
                             ? TextureUsage::RenderAttachment | TextureUsage::CopySrc | TextureUsage::TextureBinding
                             : TextureUsage::RenderAttachment;
    return OSTREL_GPU_OK(
        device().create_texture({"target", {width, height, 1}, 1, samples, TextureDimension::D2, format, usage, {}}));
  }

  // The texture's layer as tightly packed rows of texels.
  std::vector<std::byte> read_texture(const Texture& texture, std::uint32_t layer = 0) {
    BlockInfo block = block_info(texture.format());
    std::uint32_t row = texture.width() * block.bytes;
    // Rounds the row up to the copy alignment. With an alignment of 256, a 4-texel RGBA8 row of 16
    // bytes becomes (16 + 255) / 256 * 256 = 256.
    std::uint32_t padded = (row + kCopyBytesPerRowAlignment - 1) / kCopyBytesPerRowAlignment *
                           kCopyBytesPerRowAlignment;
    Buffer buffer = OSTREL_GPU_OK(device().create_buffer(
        {"read-back", std::uint64_t{padded} * texture.height(), BufferUsage::MapRead | BufferUsage::CopyDst, false}));
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    OSTREL_GPU_OK(encoder.copy_texture_to_buffer({texture, 0, {0, 0, layer}}, buffer, {0, padded, texture.height()},
                                                 {texture.width(), texture.height(), 1}));
    SubmissionIndex index = OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    bool mapped = false;
    // The callback writes to the local `mapped` by reference, so it has to run before this
    // function returns; the poll below waits for the submission.
    buffer.map_async(MapMode::Read, 0, buffer.size(), [&](base::Result<void, Error> result) {
      EXPECT_TRUE(result) << (result ? "" : result.error().message);
      mapped = result.has_value();
    });
    OSTREL_GPU_OK(device().poll(Maintain::wait_for(index)));
    EXPECT_TRUE(mapped);
    // Starts zeroed and stays so if mapping fails: the caller still gets a vector of the expected
    // size, next to the recorded failure.
    std::vector<std::byte> out(std::size_t{row} * texture.height());
    std::span<std::byte> range = buffer.mapped_range();
    if (mapped && !range.empty()) {
      for (std::uint32_t y = 0; y < texture.height(); ++y) {
        // Source rows are `padded` bytes apart and destination rows `row` bytes apart, which drops
        // the padding.
        std::memcpy(out.data() + std::size_t{y} * row, range.data() + std::size_t{y} * padded, row);
      }
    }
    buffer.unmap();
    return out;
  }

  std::vector<Rgba> read_rgba(const Texture& texture, std::uint32_t layer = 0) {
    std::vector<std::byte> bytes = read_texture(texture, layer);
    // Takes four bytes per pixel in R, G, B, A order, so the texture must have a format with that
    // layout.
    std::vector<Rgba> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  }

  // Declaration order matters: members are destroyed in reverse, so the queue and device go before
  // the adapter and instance they came from.
  std::optional<Instance> instance_;
  std::optional<Adapter> adapter_;
  std::optional<Device> device_;
  std::optional<Queue> queue_;
  std::uint64_t messages_before_ = 0;
};

// Vertex positions in clip space and one flat colour from a push of uniforms.
inline constexpr const char* kSolidShader = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(location = 0) in vec2 position;
void main_vertex() { gl_Position = vec4(position, 0.0, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(constant_id = 0) const float red = 1.0;
layout(constant_id = 1) const float green = 0.0;
layout(constant_id = 2) const float blue = 0.0;
layout(location = 0) out vec4 color;
void main_fragment() { color = vec4(red, green, blue, 1.0); }
#endif
)";

inline std::vector<float> quad(float x0, float y0, float x1, float y1) {
  // Two triangles sharing the diagonal from (x0, y0) to (x1, y1), as six x, y pairs that fit the
  // vec2 position input of kSolidShader.
  return {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
}

}  // namespace gpu::testing
