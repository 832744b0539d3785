#pragma once
// The tables that bind the built-in library's natives: the native of each
// ABC method number, the hooks of each ABC class number, and the natives the
// optimizer may call directly. Start-up installs them from the library's
// generated lists; only units of the built-in domain consult them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/avm2/method.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

struct NativeTables {
  // By ABC method number; nullptr for a method with a bytecode body.
  std::vector<NativeMethod> methods;
  // By ABC class number; nullptr for a class without that hook.
  std::vector<Allocator> allocators;
  std::vector<NativeMethod> call_handlers;
  std::vector<NativeMethod> custom_constructors;
  // ABC method numbers; a short list, searched in order.
  std::vector<std::uint32_t> fast_calls;

  bool is_fast_call(std::uint32_t method_index) const {
    return std::find(fast_calls.begin(), fast_calls.end(), method_index) != fast_calls.end();
  }
  template <class T>
  static T hook(const std::vector<T>& table, std::uint32_t class_index) {
    return class_index < table.size() ? table[class_index] : nullptr;
  }
};

}  // namespace kestrune::avm2
