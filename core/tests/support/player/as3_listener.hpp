#pragma once
// An AS3 listener made of a native method, added to a display object's AS3
// object through its own addEventListener.
#include <gtest/gtest.h>

#include <string_view>

#include "core/avm2/context.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::testing {

inline void add_native_listener(avm2::Context& cx, avm2::Object target, std::string_view type,
                                avm2::NativeMethod listener, bool use_capture = false) {
  const auto method = cx.mc.make<avm2::Method>("listener", listener);
  const avm2::Object function(avm2::function_from_method(
      cx, avm2::BoundMethod{method, std::nullopt, avm2::ScopeChain(), std::nullopt, std::nullopt}));
  const avm2::Value args[] = {avm2::Value(cx.intern(type)), avm2::Value(function), avm2::Value(use_capture)};
  const auto added = avm2::Value(target).call_public_method(cx.intern("addEventListener"), args, cx);
  ASSERT_TRUE(added.has_value());
}

}  // namespace kestrune::testing
