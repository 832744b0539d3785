#pragma once
// Script-side calls for the AS3 player tests: a new instance of a class by
// its qualified name, a public method call, a public property read and a
// value's text.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/reflection.hpp"

namespace kestrune::testing::as3 {

inline avm2::Value make_named(avm2::Context& cx, const std::string& name, std::vector<avm2::Value> args = {}) {
  const avm2::Value qualified(AvmString::new_utf8(cx.mc, name));
  const avm2::Value cls =
      avm2::globals::flash::utils::get_definition_by_name(cx, avm2::Value(), std::span(&qualified, 1)).value();
  auto made = cls.construct(args, cx);
  EXPECT_TRUE(made.has_value()) << name;
  return made ? *made : avm2::Value();
}

inline avm2::Result<avm2::Value> call(avm2::Context& cx, avm2::Value receiver, std::string_view method,
                                      std::vector<avm2::Value> args = {}) {
  return receiver.call_public_method(cx.intern(method), args, cx);
}

// A value's String conversion, as UTF-8.
inline std::string text_of(avm2::Context& cx, avm2::Value v) {
  return v.coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string();
}

inline avm2::Result<avm2::Value> get(avm2::Context& cx, avm2::Value receiver, const char* name) {
  return receiver.get_property(cx.public_name(cx.intern(name)), cx);
}

}  // namespace kestrune::testing::as3
