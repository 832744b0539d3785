// Instances: the Vulkan instance (when the back-end set holds Vulkan and a driver
// is there), the validation layers, and the choice among adapters.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/log.hpp"
#include "gpu/surface.hpp"
#include "vulkan_shared.hpp"

namespace gpu {
namespace detail {
namespace {

// Shared by all instances of the process. Relaxed order is enough, because the counter guards no
// other data.
std::atomic<std::uint64_t> g_validation_messages{0};

// Runs on whichever thread made the Vulkan call, so it touches only the atomic counter and the
// log. Anything below error severity is logged as a warning, which fits the two severities the
// messenger subscribes to.
VKAPI_ATTR VkBool32 VKAPI_CALL on_validation_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                     VkDebugUtilsMessageTypeFlagsEXT type,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
  const char* text = data && data->pMessage ? data->pMessage : "(no message)";
  // `type` is a bit mask; a message with both bits still counts once. General messages are logged
  // but not counted.
  if (type & (VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT)) {
    g_validation_messages.fetch_add(1, std::memory_order_relaxed);
  }
  if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
    base::log::error(kValidationLogTarget, "{}", text);
  } else {
    base::log::warn(kValidationLogTarget, "{}", text);
  }
  // VK_FALSE lets the call that raised the message go on; VK_TRUE would abort it.
  return VK_FALSE;
}

// Unset, empty and exactly "0" mean off. Other text turns validation on, even "false".
bool validation_from_env() {
  const char* value = std::getenv("OSTREL_GPU_VALIDATION");
  return value && *value && std::strcmp(value, "0") != 0;
}

// Asks for the count, then for the entries. If the list grows in between, the second call gives
// VK_INCOMPLETE, which is not VK_SUCCESS, and the layer counts as absent.
bool has_layer(const char* name) {
  std::uint32_t count = 0;
  if (vkEnumerateInstanceLayerProperties(&count, nullptr) != VK_SUCCESS) return false;
  std::vector<VkLayerProperties> layers(count);
  if (vkEnumerateInstanceLayerProperties(&count, layers.data()) != VK_SUCCESS) return false;
  return std::any_of(layers.begin(), layers.end(),
                     [&](const VkLayerProperties& layer) { return std::strcmp(layer.layerName, name) == 0; });
}

// The names are copied into strings because the property array ends with this call. A failed query
// gives an empty list, and the Instance constructor then enables no extension.
std::vector<std::string> instance_extensions() {
  std::uint32_t count = 0;
  std::vector<std::string> out;
  if (vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr) != VK_SUCCESS) return out;
  std::vector<VkExtensionProperties> extensions(count);
  if (vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data()) != VK_SUCCESS) return out;
  for (const auto& extension : extensions) out.emplace_back(extension.extensionName);
  return out;
}

// Mesa's device-selection layer, on by default, asks a Wayland compositor for
// the default GPU. Without a runtime directory there is none to reach, and
// libwayland says so on the console ("XDG_RUNTIME_DIR is invalid or not set")
// for every instance. Adapters are chosen here by power preference anyway, so
// the layer is switched off then, unless the user picks a device through it.
void quiet_device_selection_without_runtime_dir() {
#ifndef _WIN32
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if ((runtime_dir && *runtime_dir) || std::getenv("MESA_VK_DEVICE_SELECT")) return;
  // The final 0 keeps a value the user has already set.
  setenv("NODEVICE_SELECT", "1", 0);
#endif
}

// A lower rank is better, and request_adapter only compares ranks. LowPower gives integrated 0 and
// discrete 1; other preferences give discrete 0 and integrated 1. The remaining types come after
// both in either case.
int type_rank(DeviceType type, PowerPreference preference) {
  switch (type) {
    case DeviceType::DiscreteGpu: return preference == PowerPreference::LowPower ? 1 : 0;
    case DeviceType::IntegratedGpu: return preference == PowerPreference::LowPower ? 0 : 1;
    case DeviceType::VirtualGpu: return 2;
    case DeviceType::Cpu: return 3;
    case DeviceType::Other: return 4;
  }
  return 4;
}

}  // namespace

// The messenger belongs to the instance and must be destroyed before it. Either handle can be
// null, as the Instance constructor may return before it has created them.
InstanceShared::~InstanceShared() {
  if (messenger != VK_NULL_HANDLE) {
    // An extension's function is not exported by the loader as a symbol to link against, so it is
    // looked up by name.
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger, nullptr);
  }
  if (instance != VK_NULL_HANDLE) vkDestroyInstance(instance, nullptr);
}

}  // namespace detail

using detail::kLogTarget;

// The count is not reset, so the messages of one step are the difference between two readings.
std::uint64_t validation_message_count() { return detail::g_validation_messages.load(std::memory_order_relaxed); }

// Changes the process environment, which must not happen while another thread reads it; calling
// this before threads start meets that. The repeat in the Instance constructor then changes
// nothing.
void prepare_driver_environment() { detail::quiet_device_selection_without_runtime_dir(); }

// A missing back-end or driver is not raised as an error here. The reason goes into `unavailable`
// and the handle stays null; enumerate_adapters then returns nothing and request_adapter reports
// the reason.
Instance::Instance(const InstanceDescriptor& descriptor) : shared_(std::make_shared<detail::InstanceShared>()) {
  shared_->backends = descriptor.backends;
  if (!descriptor.backends.contains(Backend::Vulkan)) {
    shared_->unavailable = fmt::format("no implemented back-end in the set {}", descriptor.backends.bits());
    return;
  }

  // Has to precede vkCreateInstance, where the loader decides from the environment which layers to
  // load.
  detail::quiet_device_selection_without_runtime_dir();
  bool want_validation = contains(descriptor.flags, InstanceFlags::Validation) || detail::validation_from_env();
  const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";
  // Naming a layer that is not installed would make vkCreateInstance fail, so its absence only
  // costs the validation.
  bool validation = want_validation && detail::has_layer(kValidationLayer);
  if (want_validation && !validation) {
    base::log::warn(kLogTarget, "validation was asked for but {} is not installed", kValidationLayer);
  }

  std::vector<std::string> available = detail::instance_extensions();
  auto have = [&](const char* name) { return std::find(available.begin(), available.end(), name) != available.end(); };
  std::vector<const char*> extensions;
  // Enabling an extension that is not offered would also fail creation, so the list is cut down to
  // what exists. The names are literals, so the stored pointers stay valid.
  for (const char* name : {"VK_KHR_surface", "VK_KHR_xlib_surface", "VK_KHR_xcb_surface", "VK_KHR_wayland_surface",
                           "VK_KHR_win32_surface", "VK_EXT_metal_surface", "VK_KHR_portability_enumeration"}) {
    if (have(name)) extensions.push_back(name);
  }
  if (validation && have(VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);

  VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  application.pApplicationName = "ostrel";
  application.pEngineName = "ostrel_gpu";
  application.apiVersion = VK_API_VERSION_1_3;

  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &application;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  // Without this flag the loader hides drivers that are not fully conformant, such as Vulkan on
  // top of Metal. It is valid only with the extension enabled, hence the same test.
  if (have("VK_KHR_portability_enumeration")) info.flags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
  if (validation) {
    info.enabledLayerCount = 1;
    info.ppEnabledLayerNames = &kValidationLayer;
  }

  VkResult result = vkCreateInstance(&info, nullptr, &shared_->instance);
  if (result != VK_SUCCESS) {
    // Null is what the destructor and the adapter methods test for, so it is set explicitly after
    // a failure.
    shared_->instance = VK_NULL_HANDLE;
    shared_->unavailable = fmt::format("Vulkan is not available (vkCreateInstance: {})",
                                       detail::vk_result_name(result));
    base::log::info(kLogTarget, "{}", shared_->unavailable);
    return;
  }
  // Set only once the instance exists, so it tells that the layer is active, not that it was asked
  // for.
  shared_->validation = validation;

  if (validation && have(VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) {
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(shared_->instance, "vkCreateDebugUtilsMessengerEXT"));
    VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger.pfnUserCallback = detail::on_validation_message;
    // If the lookup gave null, the layer still runs, but its messages reach neither this log nor
    // the counter.
    if (create) create(shared_->instance, &messenger, nullptr, &shared_->messenger);
  }
}

Backends Instance::backends() const { return shared_->backends; }
bool Instance::validation_enabled() const { return shared_->validation; }

// Returns an empty list without an instance, without Vulkan in `backends` or when the driver query
// fails. A device that cannot be described is logged and skipped, so one bad device does not hide
// the others.
std::vector<Adapter> Instance::enumerate_adapters(Backends backends) const {
  std::vector<Adapter> out;
  if (shared_->instance == VK_NULL_HANDLE || !backends.contains(Backend::Vulkan)) return out;
  std::uint32_t count = 0;
  if (vkEnumeratePhysicalDevices(shared_->instance, &count, nullptr) != VK_SUCCESS) return out;
  std::vector<VkPhysicalDevice> devices(count);
  if (vkEnumeratePhysicalDevices(shared_->instance, &count, devices.data()) != VK_SUCCESS) return out;
  // The second call may report fewer devices than the first; the surplus entries would be null
  // handles.
  devices.resize(count);
  for (VkPhysicalDevice physical : devices) {
    std::string why;
    auto described = detail::describe_adapter(shared_, physical, why);
    if (!described) {
      base::log::info(kLogTarget, "skipping an adapter: {}", why);
      continue;
    }
    out.emplace_back(std::make_shared<detail::AdapterImpl>(std::move(*described)));
  }
  return out;
}

// Filters the adapters first and ranks what is left. On a machine with an integrated and a
// discrete GPU and no filter set, LowPower gives the integrated one and other preferences the
// discrete one.
base::Result<Adapter, Error> Instance::request_adapter(const RequestAdapterOptions& options) const {
  if (shared_->instance == VK_NULL_HANDLE) {
    return std::unexpected(Error(ErrorKind::NoAdapter, fmt::format("no adapter: {}", shared_->unavailable)));
  }
  std::vector<Adapter> adapters = enumerate_adapters(shared_->backends);
  if (adapters.empty()) {
    return std::unexpected(Error(ErrorKind::NoAdapter, "no adapter: the Vulkan driver reports no usable device"));
  }
  std::vector<Adapter> fitting;
  for (Adapter& adapter : adapters) {
    // A fallback adapter means a CPU device here, one that renders in software.
    if (options.force_fallback_adapter && adapter.info().device_type != DeviceType::Cpu) continue;
    if (options.compatible_surface && !adapter.is_surface_supported(*options.compatible_surface)) continue;
    fitting.push_back(adapter);
  }
  if (fitting.empty()) {
    return std::unexpected(Error(ErrorKind::NoAdapter, options.compatible_surface
                                                           ? "no adapter can present to the surface"
                                                           : "no adapter is a fallback adapter"));
  }
  // The sort is stable, so among adapters of equal rank the one the driver listed first wins.
  std::stable_sort(fitting.begin(), fitting.end(), [&](const Adapter& a, const Adapter& b) {
    return detail::type_rank(a.info().device_type, options.power_preference) <
           detail::type_rank(b.info().device_type, options.power_preference);
  });
  return fitting.front();
}

}  // namespace gpu
