#pragma once
// Instances over a back-end set, and the adapters they find. An instance whose
// set has no usable back-end, or a machine without a Vulkan driver, simply has no
// adapters: every request then fails with ErrorKind::NoAdapter.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "gpu/error.hpp"
#include "gpu/format.hpp"
#include "gpu/limits.hpp"
#include "gpu/types.hpp"

struct SDL_Window;

namespace gpu {

class Device;
class Queue;
class Surface;

namespace detail {
struct InstanceShared;
struct AdapterImpl;
}  // namespace detail

enum class InstanceFlags : std::uint32_t {
  None = 0,
  // Turn on the driver's validation layers and log (and count) what they report.
  // Also switched on by the environment variable OSTREL_GPU_VALIDATION=1.
  Validation = 1 << 0,
};
OSTREL_GPU_FLAGS(InstanceFlags)

struct InstanceDescriptor {
  Backends backends = Backends::all();
  InstanceFlags flags = InstanceFlags::None;
};

struct AdapterInfo {
  std::string name;
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  DeviceType device_type = DeviceType::Other;
  std::string driver;
  std::string driver_info;
  Backend backend = Backend::Noop;
};

enum class TextureFormatFeatureFlags : std::uint32_t {
  None = 0,
  Filterable = 1 << 0,
  MultisampleX2 = 1 << 1,
  MultisampleX4 = 1 << 2,
  MultisampleX8 = 1 << 3,
  MultisampleX16 = 1 << 4,
  MultisampleResolve = 1 << 5,
  Blendable = 1 << 6,
};
OSTREL_GPU_FLAGS(TextureFormatFeatureFlags)

struct TextureFormatFeatures {
  TextureUsage allowed_usages = TextureUsage::None;
  TextureFormatFeatureFlags flags = TextureFormatFeatureFlags::None;
  // True when `count` (1, 2, 4, 8 or 16) samples per pixel are supported.
  bool sample_count_supported(std::uint32_t count) const;
};

struct RequestAdapterOptions {
  PowerPreference power_preference = PowerPreference::None;
  bool force_fallback_adapter = false;
  // When set, only an adapter that can present to this surface is acceptable.
  const Surface* compatible_surface = nullptr;
};

struct DeviceDescriptor {
  std::string label;
  Features required_features = Features::None;
  Limits required_limits = Limits::defaults();
  // A folder for compiled shaders and the driver's pipeline cache (see
  // user_cache_folder), read when the device is made and kept up to date;
  // empty keeps nothing on disk.
  std::string cache_folder{};
};

class Adapter {
public:
  explicit Adapter(std::shared_ptr<detail::AdapterImpl> impl) : impl_(std::move(impl)) {}

  const AdapterInfo& info() const;
  Features features() const;
  const Limits& limits() const;
  TextureFormatFeatures texture_format_features(TextureFormat format) const;
  bool is_surface_supported(const Surface& surface) const;

  // A device and its queue with exactly the required features and limits.
  base::Result<std::pair<Device, Queue>, Error> request_device(const DeviceDescriptor& descriptor) const;

  const std::shared_ptr<detail::AdapterImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::AdapterImpl> impl_;
};

class Instance {
public:
  // Never fails: without a driver the instance has no adapters.
  explicit Instance(const InstanceDescriptor& descriptor = {});

  Backends backends() const;
  bool validation_enabled() const;

  std::vector<Adapter> enumerate_adapters(Backends backends = Backends::all()) const;
  base::Result<Adapter, Error> request_adapter(const RequestAdapterOptions& options = {}) const;

  // A surface for an SDL window made with SDL_WINDOW_VULKAN. The window must
  // outlive the surface; `keep_alive`, when given, is held as long as the surface.
  base::Result<Surface, Error> create_surface(SDL_Window* window, std::shared_ptr<void> keep_alive = {}) const;

  const std::shared_ptr<detail::InstanceShared>& shared() const { return shared_; }

private:
  std::shared_ptr<detail::InstanceShared> shared_;
};

// Messages the validation layers have reported in this process (errors and
// warnings), for tests that must see none.
std::uint64_t validation_message_count();

// Sets the environment variables the drivers are meant to read. Each instance
// does it as it is made; a program whose first instance is made on a thread of
// its own calls this first, while that thread does not yet run: a variable
// added to the environment can move the environment's table, and another
// thread reading it then reads freed memory.
void prepare_driver_environment();

}  // namespace gpu
