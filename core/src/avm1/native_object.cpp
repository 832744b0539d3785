#include "core/avm1/native_object.hpp"

#include "core/avm1/function.hpp"

namespace kestrune::avm1 {

void native::Function::trace(gc::Tracer& tracer) const { tracer.trace(function); }

std::optional<DisplayHandle> NativeObject::display_payload_object() const {
  if (auto* p = get<native::MovieClip>()) return p->object;
  if (auto* p = get<native::Button>()) return p->object;
  if (auto* p = get<native::TextField>()) return p->object;
  if (auto* p = get<native::Video>()) return p->object;
  return std::nullopt;
}

}  // namespace kestrune::avm1
