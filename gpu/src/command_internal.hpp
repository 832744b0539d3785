/*
 * Holds the state behind an encoder and its finished command buffer: finish moves pool, commands
 * and retained objects from one to the other, and the holder of a non-null pool recycles it on
 * destruction.
 */
#pragma once
#include <memory>
#include <string>

#include "binding_internal.hpp"
#include "gpu/command_encoder.hpp"
#include "vulkan_shared.hpp"

namespace gpu::detail {

struct CommandEncoderImpl {
  std::shared_ptr<DeviceShared> device;
  std::string label;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  Retained retained;
  bool in_pass = false;
  ~CommandEncoderImpl();
};

struct CommandBufferImpl {
  std::shared_ptr<DeviceShared> device;
  VkCommandPool pool = VK_NULL_HANDLE;  // null once handed to a submission
  VkCommandBuffer commands = VK_NULL_HANDLE;
  Retained retained;
  ~CommandBufferImpl();
};

}  // namespace gpu::detail
