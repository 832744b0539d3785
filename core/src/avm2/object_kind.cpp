/*
 * Gives each listed object kind its enumerator name as text, and "?" for a value outside the list.
 */
#include "core/avm2/object_kind.hpp"

namespace kestrune::avm2 {

std::string_view object_kind_name(ObjectKind kind) {
  switch (kind) {
#define OSTREL_AVM2_KIND_NAME(tag, name) \
  case ObjectKind::name: return #name;
    OSTREL_AVM2_OBJECT_KINDS(OSTREL_AVM2_KIND_NAME)
#undef OSTREL_AVM2_KIND_NAME
  }
  return "?";
}

}  // namespace kestrune::avm2
