#pragma once
// One headless device with the validation layers on, and the backend's shared
// descriptors on it, made once per test program (compiling the shaders is the
// slow part). Each test still fails when the layers report anything during it.
#include <memory>

#include "gpu_test_support.hpp"
#include "render/gpu/descriptors.hpp"

namespace render::gpu::testing {

struct SharedDevice {
  ::gpu::Instance instance{{::gpu::Backends::all(), ::gpu::InstanceFlags::Validation}};
  std::optional<::gpu::Adapter> adapter;
  std::optional<::gpu::Device> device;
  std::optional<::gpu::Queue> queue;
  std::shared_ptr<Descriptors> descriptors;
  std::string failure;
};

inline SharedDevice& shared_device() {
  static SharedDevice shared = [] {
    SharedDevice s;
    auto adapter = s.instance.request_adapter();
    if (!adapter) {
      s.failure = adapter.error().message;
      return s;
    }
    s.adapter.emplace(*adapter);
    const ::gpu::Features wanted = adapter->features() & ::gpu::Features::TextureCompressionBc;
    auto device = adapter->request_device({"render gpu tests", wanted, adapter->limits()});
    if (!device) {
      s.failure = device.error().message;
      return s;
    }
    s.device.emplace(device->first);
    s.queue.emplace(device->second);
    auto made = Descriptors::create(*s.adapter, *s.device, *s.queue);
    if (!made) {
      s.failure = made.error().message;
      return s;
    }
    s.descriptors = *made;
    return s;
  }();
  return shared;
}

class DescriptorsTest : public ::gpu::testing::GpuTest {
protected:
  void SetUp() override {
    SharedDevice& shared = shared_device();
    ASSERT_TRUE(shared.instance.validation_enabled()) << "the Vulkan validation layers are not installed";
    ASSERT_TRUE(shared.descriptors) << shared.failure;
    adapter_.emplace(*shared.adapter);
    device_.emplace(*shared.device);
    queue_.emplace(*shared.queue);
    messages_before_ = ::gpu::validation_message_count();
  }

  Descriptors& descriptors() { return *shared_device().descriptors; }
  const std::shared_ptr<Descriptors>& shared_descriptors() { return shared_device().descriptors; }
};

}  // namespace render::gpu::testing
