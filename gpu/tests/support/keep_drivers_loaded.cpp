// The Vulkan loader unloads the driver and the validation layer when the last
// instance goes. Their own small allocations then show up in the leak checker's
// report with no module to name them by; keeping both libraries mapped lets the
// report (and its suppressions) name them.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepDriversLoaded {
  KeepDriversLoaded() {
    for (const char* name : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
      dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_LOCAL);
    }
  }
};

const KeepDriversLoaded keep_drivers_loaded;

}  // namespace
