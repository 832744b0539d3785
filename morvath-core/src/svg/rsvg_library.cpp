/*
 * Loads the SVG library at run time and hands out a table of its functions. The first call to
 * either accessor triggers the load, and the outcome, success or error, is kept for the rest of
 * the process. open_rsvg passes a failed load on as an error, while rsvg treats it as fatal, so
 * callers go through open_rsvg first.
 */
#include "morvath/svg/rsvg_library.hpp"

#include <dlfcn.h>

#include <mutex>

#include <fmt/format.h>

#include "base/fatal.hpp"

namespace morvath::svg {
namespace {

// The run-time name of the library's major version 2.
constexpr const char* kRsvgLibrary = "librsvg-2.so.2";

Result<RsvgLibrary> load() {
  auto failed = [](std::string_view why) {
    return std::unexpected(Error{ErrorKind::Svg, fmt::format("Cannot load the SVG library {}: {}", kRsvgLibrary, why)});
  };
  // Never closed: the library registers types with the object system.
  void* handle = dlopen(kRsvgLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror may return null, which must not reach the string_view parameter of failed.
    const char* why = dlerror();
    return failed(why != nullptr ? why : "unknown error");
  }
  RsvgLibrary library{};
  bool complete = true;
  // One missing symbol clears complete for good. The remaining lookups still run, and the partly
  // filled table is then dropped.
  auto find = [&]<class Function>(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    complete = complete && slot != nullptr;
  };
  find(library.new_from_data, "rsvg_handle_new_from_data");
  find(library.set_dpi, "rsvg_handle_set_dpi");
  find(library.get_intrinsic_dimensions, "rsvg_handle_get_intrinsic_dimensions");
  find(library.has_sub, "rsvg_handle_has_sub");
  find(library.get_geometry_for_layer, "rsvg_handle_get_geometry_for_layer");
  find(library.render_document, "rsvg_handle_render_document");
  find(library.render_layer, "rsvg_handle_render_layer");
  if (!complete) return failed("a function is missing");
  return library;
}

const Result<RsvgLibrary>& loaded() {
  static std::once_flag once;
  // The static needs some value until call_once replaces it; no caller gets to see this one.
  static Result<RsvgLibrary> library = std::unexpected(Error{ErrorKind::Svg, std::string()});
  std::call_once(once, [] { library = load(); });
  return library;
}

}  // namespace

Result<const RsvgLibrary*> open_rsvg() {
  const Result<RsvgLibrary>& library = loaded();
  if (!library) return std::unexpected(library.error());
  // Points into the static result, so it stays valid after the call.
  return &*library;
}

const RsvgLibrary& rsvg() {
  const Result<RsvgLibrary>& library = loaded();
  if (!library) base::fatal("the SVG library is used before it was opened");
  return *library;
}

}  // namespace morvath::svg
