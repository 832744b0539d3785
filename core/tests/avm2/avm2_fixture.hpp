/*
 * Gives tests an arena whose root holds the interner, the Avm2 state, kept values and recorded
 * errors. Tests derive from Avm2Test and do their work inside run, which enters the arena and
 * passes a new Context and the root. A value needed after a collection goes into root.keep, which
 * the root traces, and is read back in a later run. The free functions build strings, classes and
 * native functions and read errors.
 */
#pragma once
// A player-less arena for AVM2 tests: the interner, the Avm2 state and a list
// of values kept alive across collections.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/value.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm2::testing {

struct TestRoot {
  AvmStringInterner strings;
  Avm2 avm2;
  std::vector<Value> keep;
  std::vector<ConstructedError> errors;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
    t.trace(keep);
  }
};

// The interner comes first because both the Avm2 state and the provisional classes are built with
// it; it moves into the root last.
inline TestRoot make_root(gc::Mutation& mc) {
  AvmStringInterner strings(mc);
  Avm2 avm2(mc, strings);
  install_provisional_classes(mc, strings, avm2);
  return TestRoot{std::move(strings), std::move(avm2), {}, {}};
}

class Avm2Test : public ::testing::Test {
protected:
  template <class F>
  decltype(auto) run(F&& f) {
    return arena_.mutate([&](gc::Mutation& mc, TestRoot& root) -> decltype(auto) {
      // Set on each entry, so that the hook refers to the root of this call and errors gather in
      // root.errors across calls.
      root.avm2.error_hook = [&root](const ConstructedError& e) { root.errors.push_back(e); };
      Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
      return f(cx, root);
    });
  }
  void collect() { arena_.collect_all(); }

  gc::Arena<TestRoot> arena_{[](gc::Mutation& mc) { return make_root(mc); }};
};

inline AvmString str(Context& cx, std::string_view text) { return AvmString::new_utf8(cx.mc, text); }
inline std::string text(const AvmString& s) { return s.display(); }

// The message of a script error (the error object's), or the internal message.
inline std::string message_of(const Error& e) {
  // An internal error is tested first, since it carries a message and no script value to look
  // into.
  if (e.is_internal()) return e.internal_message();
  if (auto obj = ErrorObject::from(e.value())) return obj.value()->message().display();
  return "<not an error object>";
}

// Expects a script error; -1 means that its value is not an error object.
inline std::int32_t id_of(const Error& e) {
  if (auto obj = ErrorObject::from(e.value())) return obj.value()->id();
  return -1;
}

// A public, dynamic or sealed class with an empty vtable and a plain prototype.
inline gc::Gc<Class> make_class(Context& cx, std::string_view package, std::string_view name, bool sealed,
                                gc::Gc<VTable> vtable) {
  const Namespace ns = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern(package), 0);
  auto cls = cx.mc.make<Class>(QName(ns, cx.intern(name)), cx.avm2.class_defs().object, vtable, sealed);
  auto object_class = cx.avm2.class_defs().object;
  // The prototype is a plain object built on Object's own prototype, so lookups can continue
  // there.
  Class::set_prototype(cx.mc, cls, ScriptObject::make(cx.mc, object_class, object_class->prototype()));
  return cls;
}

inline FunctionObject native_function(Context& cx, std::string name, NativeMethod native) {
  auto method = cx.mc.make<Method>(std::move(name), native);
  return function_from_method(cx, BoundMethod{method, std::nullopt, ScopeChain(), std::nullopt, std::nullopt});
}

// Wraps a native as native_function does, but stops at the class-bound entry and makes no function
// object.
inline ClassBoundMethod bound_entry(Context& cx, std::string name, NativeMethod native) {
  return ClassBoundMethod{cx.mc.make<Method>(std::move(name), native), ScopeChain(), std::nullopt, std::nullopt};
}

}  // namespace kestrune::avm2::testing
