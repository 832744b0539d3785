/*
 * Gives scripts the Mouse object's show and hide, which share one routine that reads the host's
 * pointer state before changing it, and lists them beside the trailer members, which are stubs.
 */
#include "core/avm1/globals/mouse.hpp"

#include "stub_native.hpp"

namespace kestrune::avm1::globals::mouse {

namespace {

// 0 when the pointer was visible before, 1 when it was hidden: a Number.
Value set_visible(Activation& activation, bool visible) {
  SystemHost* host = system_host(activation);
  if (!host) return Value(0.0);
  // Read before the write, since the result reports the earlier state: hiding a visible pointer
  // returns 0, hiding it again returns 1.
  const bool was_visible = host->ui().mouse_visible();
  host->ui().set_mouse_visible(visible);
  return Value(was_visible ? 0.0 : 1.0);
}

Result<Value> show(Activation& a, Object, std::span<const Value>) { return set_visible(a, true); }
Result<Value> hide(Activation& a, Object, std::span<const Value>) { return set_visible(a, false); }

}  // namespace

std::span<const Declaration> declarations() {
  static const Declaration t[] = {
      decl::method("show", show, DE_DD_RO),
      decl::method("hide", hide, DE_DD_RO),
      decl::method("setTrailer", stub<"Mouse", "setTrailer">, DE_DD_RO),
      decl::method("setTrailerPosition", stub<"Mouse", "setTrailerPosition">, DE_DD_RO),
      decl::method("setTrailerMode", stub<"Mouse", "setTrailerMode">, DE_DD_RO),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::mouse
