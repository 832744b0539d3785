/*
 * Combines a display object's matrix with those of its ancestors, and makes a clip together with
 * its script object.
 */
#include "core/avm1/headless_host.hpp"

#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/runtime/geometry_numbers.hpp"

namespace kestrune::avm1 {

render::Matrix PlainDisplayHost::concatenated_matrix(DisplayHandle o) const {
  render::Matrix result = matrix(o);
  // Each ancestor's matrix becomes the left operand; the walk ends before the Stage, whose matrix
  // is not included.
  for (auto p = parent(o); p && kind(*p) != DisplayObjectKind::Stage; p = parent(*p))
    result = kestrune::geometry::multiply(matrix(*p), result);
  return result;
}

DisplayHandle HeadlessDisplay::make_root(Context& context, std::uint8_t swf_version) {
  const auto clip = context.mc.make<HeadlessClip>();
  const DisplayHandle handle{clip};
  Environment& env = context.avm1.environment(swf_version);
  // The clip is made first because the object's payload needs its handle.
  gc::Gc<HeadlessClip>::write(context.mc, clip).object = Object::make(context.strings, Value(env.prototypes.object),
                                                                      NativeObject(native::MovieClip{handle}));
  return handle;
}

}  // namespace kestrune::avm1
