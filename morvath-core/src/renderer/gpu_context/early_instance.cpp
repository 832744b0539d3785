#include "morvath/renderer/gpu_context/early_instance.hpp"

#include <future>
#include <mutex>
#include <system_error>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "morvath/renderer/gpu_context/context.hpp"

namespace morvath::renderer::gpu_context {
namespace {

constexpr std::string_view kEarlyInstanceLog = "morvath_core::renderer::gpu_context";

struct EarlySlot {
  std::mutex mutex;
  std::optional<gpu::Backends> backends;
  std::future<gpu::Instance> instance;
};

EarlySlot& early_slot() {
  static EarlySlot slot;
  return slot;
}

}  // namespace

EarlyInstance::EarlyInstance(gpu::Backends backends) {
  EarlySlot& slot = early_slot();
  const std::lock_guard lock(slot.mutex);
  if (slot.backends) base::fatal("an early GPU instance is already being made");
  try {
    slot.instance = std::async(std::launch::async, [backends] {
      gpu::Instance instance = create_instance(backends);
      // The first enumeration sets up the driver's devices; the adapter itself
      // is asked for again, with the window's surface, when the face is made.
      if (auto adapter = instance.request_adapter(gpu::RequestAdapterOptions{}); !adapter) {
        base::log::debug(kEarlyInstanceLog, "The early instance has no adapter: {}", adapter.error().message);
      }
      return instance;
    });
  } catch (const std::system_error& error) {
    // No thread to spare: the face makes its instance itself, as without this.
    base::log::debug(kEarlyInstanceLog, "No thread for an early instance: {}", error.what());
    return;
  }
  slot.backends = backends;
}

EarlyInstance::~EarlyInstance() {
  EarlySlot& slot = early_slot();
  std::future<gpu::Instance> left;
  {
    const std::lock_guard lock(slot.mutex);
    left = std::move(slot.instance);
    slot.backends.reset();
  }
  if (left.valid()) left.wait();
}

std::optional<gpu::Instance> take_early_instance(gpu::Backends backends) {
  EarlySlot& slot = early_slot();
  const std::lock_guard lock(slot.mutex);
  if (!slot.backends || *slot.backends != backends || !slot.instance.valid()) return std::nullopt;
  return slot.instance.get();
}

}  // namespace morvath::renderer::gpu_context
