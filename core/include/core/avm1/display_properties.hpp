#pragma once
// The 22 built-in properties of every scriptable display object (_x, _y,
// _xscale …). They are not stored in the object's property map: reads and
// writes by name on a display object's script object and GetProperty and
// SetProperty by index go through this one table.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm1/display_host.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/value.hpp"
#include "wstr/common.hpp"

namespace kestrune::avm1 {

struct DisplayProperty {
  using Getter = Value (*)(Activation&, DisplayHandle);
  using Setter = Result<void> (*)(Activation&, DisplayHandle, Value);

  std::string_view name;
  Getter get;
  Setter set;  // none: read-only, a store changes nothing
};

// The table in index order.
std::span<const DisplayProperty> display_properties();
const DisplayProperty* display_property_by_index(std::size_t index);
// Names match without case in every SWF version.
const DisplayProperty* display_property_by_name(wstr::WStr name);

// Special names ("_root", "_parent", "_global", level names), then children
// by instance name, then display properties: what a display object's script
// object answers for a name it does not store itself. Nothing when the name
// is none of them.
std::optional<Value> display_object_lookup(Activation& activation, DisplayHandle object, AvmString name);
// Whether a special name answers the name (the existence test of such objects).
bool is_special_name(Activation& activation, AvmString name);
// A store by name to a display property: nothing when the name is none (the
// caller stores an own property); otherwise the setter's result.
std::optional<Result<void>> set_display_property(Activation& activation, DisplayHandle object, AvmString name,
                                                 Value value);

// "_levelN" or "_flashN" (case by version; N may be negative, digits read up
// to the first other unit, none meaning 0): nothing when the name is not a
// level name, else the level's script object or Undefined.
std::optional<Value> resolve_level_name(Activation& activation, wstr::WStr name);

}  // namespace kestrune::avm1
