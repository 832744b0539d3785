// Natives of flash.utils::Dictionary.
#include "core/avm2/globals/utils.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals::flash::utils::dictionary {

// Switches the receiver to weak keys if it is a Dictionary; any other receiver is left alone, and
// both cases return undefined.
Result<Value> _make_weak_keyed(Context& cx, Value receiver, std::span<const Value>) {
  if (auto dictionary = DictionaryObject::from(receiver)) dictionary->make_weak_keyed(cx.mc);
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::utils::dictionary
