/*
 * Maps class aliases to classes for reading AMF, classes back to aliases for writing it, and dates
 * to milliseconds.
 */
#include "core/avm2/amf/conversion.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2::amf {

double date_to_millis(const date::DateTime& date_time) { return date_time.time_value(); }

ClassObject class_for_alias(Context& cx, AvmString alias) {
  if (const auto found = class_alias_lookup(cx.avm2, alias)) return *found;
  // An unregistered alias reads as Object instead of failing.
  return cx.avm2.classes().object;
}

std::string alias_for_class(Context& cx, gc::Gc<Class> cls) {
  // Compares the exact class, so a subclass does not take its parent's alias.
  for (const auto& [registered, alias] : cx.avm2.class_to_alias_map)
    if (registered == cls) return alias.as_wstr().to_utf8_lossy().into_string();
  return {};
}

}  // namespace kestrune::avm2::amf
