#include "core/avm1/mouse_method_names.hpp"

#include <atomic>

namespace kestrune::avm1 {

namespace {
std::atomic<bool> g_mouse_method_property_made{false};

constexpr bool is_letter_in_either_case(std::uint16_t unit, char lower) { return unit == lower || unit == lower - ('a' - 'A'); }
}  // namespace

bool is_mouse_method_name(wstr::WStr name) {
  // Every such name begins with "on" and is 7 to 16 units long: most
  // property names leave at the first test.
  if (name.len() < 7 || name.len() > 16 || !is_letter_in_either_case(name.unit(0), 'o') || !is_letter_in_either_case(name.unit(1), 'n'))
    return false;
  for (std::string_view method : kMouseMethodNames) {
    if (name.eq_ignore_case(wstr::WStr::from_latin1(method))) return true;
  }
  return false;
}

void note_property_name(wstr::WStr name) {
  if (!g_mouse_method_property_made.load(std::memory_order_relaxed) && is_mouse_method_name(name))
    g_mouse_method_property_made.store(true, std::memory_order_relaxed);
}

bool mouse_method_property_made() { return g_mouse_method_property_made.load(std::memory_order_relaxed); }

}  // namespace kestrune::avm1
