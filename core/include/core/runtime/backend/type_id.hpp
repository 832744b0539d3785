#pragma once
// The identity of a backend's implementing type, so that a holder of the
// interface can tell which concrete backend sits behind it. Two instances of one
// type answer the same identity.
#include <typeindex>
#include <typeinfo>

namespace kestrune {

using BackendTypeId = std::type_index;

template <class T>
BackendTypeId backend_type_id() {
  return std::type_index(typeid(T));
}

}  // namespace kestrune
