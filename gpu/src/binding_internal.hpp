#pragma once
// The Vulkan objects behind bind groups, layouts, shaders and pipelines.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu/bind_group.hpp"
#include "gpu/shader.hpp"
#include "vulkan_shared.hpp"

namespace gpu::detail {

struct BindGroupLayoutImpl {
  std::shared_ptr<DeviceShared> device;
  std::string label;
  VkDescriptorSetLayout layout = VK_NULL_HANDLE;
  std::vector<BindGroupLayoutEntry> entries;  // sorted by binding
  std::uint32_t dynamic_offsets = 0;
  ~BindGroupLayoutImpl();
};

struct BindGroupImpl {
  std::shared_ptr<BindGroupLayoutImpl> layout;
  std::string label;
  VkDescriptorSet set = VK_NULL_HANDLE;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  Retained resources;
  // For each dynamic binding in binding order: the bound range's size, so that
  // offsets can be checked against the buffer.
  struct Dynamic {
    std::uint64_t buffer_size;
    std::uint64_t offset;
    std::uint64_t size;
  };
  std::vector<Dynamic> dynamics;
  ~BindGroupImpl();
};

struct PipelineLayoutImpl {
  std::shared_ptr<DeviceShared> device;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<BindGroupLayoutImpl>> groups;
  ~PipelineLayoutImpl();
};

struct OverrideSlot {
  std::uint32_t id;
  enum class Kind { Bool, Float, Int, Uint } kind;
};

struct CompiledEntryPoint {
  ShaderStage stage;
  std::string name;
  VkShaderModule module = VK_NULL_HANDLE;
  std::map<std::string, OverrideSlot> constants;  // by GLSL name
  std::map<std::uint32_t, OverrideSlot> constants_by_id;
};

struct ShaderModuleImpl {
  std::shared_ptr<DeviceShared> device;
  std::string label;
  std::vector<CompiledEntryPoint> entry_points;
  const CompiledEntryPoint* find(ShaderStage stage, const std::string& name) const;
  ~ShaderModuleImpl();
};

struct RenderPipelineImpl {
  std::shared_ptr<DeviceShared> device;
  std::shared_ptr<PipelineLayoutImpl> layout;
  std::string label;
  VkPipeline pipeline = VK_NULL_HANDLE;
  ~RenderPipelineImpl();
};

// Reads the specialisation constants (name, id, type) out of SPIR-V words.
std::map<std::string, OverrideSlot> reflect_override_constants(const std::vector<std::uint32_t>& words);

}  // namespace gpu::detail
