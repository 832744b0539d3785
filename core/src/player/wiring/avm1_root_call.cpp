/*
 * Bridges the player's update state and AVM1 values: finding the root clip, making strings through
 * the activation, and converting AMF nodes.
 */
#include "core/player/wiring/avm1_root_call.hpp"

#include "core/amf/value.hpp"
#include "core/avm1/amf/conversion.hpp"

namespace kestrune::avm1 {

// Empty when there is no stage, the stage has no child list, or nothing sits at depth 0.
std::optional<DisplayHandle> root_movie_clip(UpdateContext& context) {
  if (!context.display_stage || !context.display_stage->get().children) return std::nullopt;
  const auto root = context.display_stage->get().children->child_at_depth(0);
  if (!root) return std::nullopt;
  return DisplayHandle{gc::Gc<gc::Object>(root->node)};
}

AvmString interned_name(Activation& activation, std::string_view ascii) {
  StringContext& sc = activation.strings();
  return sc.interner.intern_wstr(sc.mc, wstr::WStr::from_latin1(ascii));
}

AvmString utf8_text(Activation& activation, std::string_view utf8) {
  return AvmString::new_utf8(activation.strings().mc, utf8);
}

// The reference cache starts empty on each call, so no references carry over between calls.
Value amf_primitive_to_avm1(Activation& activation, const kestrune::amf::ValueRef& node) {
  amf::ReferenceCache cache;
  return amf::to_avm1(activation, node, cache);
}

}  // namespace kestrune::avm1
