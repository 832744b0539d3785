#pragma once
// A stand-in for the built-in class library, for code that runs bytecode
// before start-up can load the real one (tests, benchmarks, fuzz targets and
// the headless runner): Object with a prototype, the classes the type tests
// know by tag (int, uint, Number, String, Boolean), Array, and a `trace`
// defined in the domain whose lines go to a sink. Header-only, so that every
// such program can include it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm2::standin {

// The arena root of a program that runs bytecode on its own.
struct Root {
  AvmStringInterner strings;
  Avm2 avm2;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
  }
  static Root make(gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    Avm2 state(mc, strings);
    install_provisional_classes(mc, strings, state);
    return Root{std::move(strings), std::move(state)};
  }
};

// An empty class of the public package with a plain prototype.
inline gc::Gc<Class> make_public_class(Context& cx, std::string_view name, bool sealed) {
  const auto object_class = cx.avm2.class_defs().object;
  auto cls = cx.mc.make<Class>(QName(cx.public_namespace(), cx.intern(name)), object_class, cx.mc.make<VTable>(),
                               sealed);
  Class::set_prototype(cx.mc, cls, ScriptObject::make(cx.mc, object_class, object_class->prototype()));
  return cls;
}

// int, uint, Number, String, Boolean, Namespace, QName and Array, exported
// into `domain`.
inline void install_value_classes(Context& cx, gc::Gc<Domain> domain) {
  const auto make = [&](std::string_view name, BuiltinType type) {
    auto cls = make_public_class(cx, name, true);
    Class::set_builtin_type(cx.mc, cls, type);
    Domain::export_class(cx.mc, domain, cls);
    return cls;
  };
  SystemClassDefs& defs = *cx.avm2.system_class_defs;
  defs.int_ = make("int", BuiltinType::Int);
  defs.uint = make("uint", BuiltinType::Uint);
  defs.number = make("Number", BuiltinType::Number);
  defs.string = make("String", BuiltinType::String);
  defs.boolean = make("Boolean", BuiltinType::Boolean);
  defs.namespace_ = make_public_class(cx, "Namespace", true);
  Domain::export_class(cx.mc, domain, defs.namespace_);
  Domain::export_class(cx.mc, domain, make_public_class(cx, "QName", true));
  defs.array = make_public_class(cx, "Array", false);
  Domain::export_class(cx.mc, domain, defs.array);
}

// The engine's provisional Object, given a prototype and exported, the
// domain's memory, then the value classes: all a method body needs without
// the library.
inline void install_runtime(Context& cx, gc::Gc<Domain> domain) {
  const auto object_class = cx.avm2.class_defs().object;
  if (!object_class->prototype())
    Class::set_prototype(cx.mc, object_class, ScriptObject::make(cx.mc, object_class, std::nullopt));
  Domain::export_class(cx.mc, domain, object_class);
  Domain::init_default_domain_memory(cx, domain);
  install_value_classes(cx, domain);
}

// Where `trace` lines go.
inline std::function<void(const std::string&)>& trace_sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

inline Result<Value> trace(Context& cx, Value, std::span<const Value> args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += OSTREL_TRY(args[i].coerce_to_string(cx)).display();
  }
  if (trace_sink()) trace_sink()(line);
  return Value();
}

inline Result<Value> does_nothing(Context&, Value, std::span<const Value>) { return Value(); }

// Defines public `trace` in the domain: a slot of a script's global object.
inline void define_trace(Context& cx, gc::Gc<Domain> domain) {
  const AvmString name = cx.intern("trace");
  const Namespace ns = cx.public_namespace();
  auto vt = cx.mc.make<VTable>();
  auto method = cx.mc.make<Method>("trace", &trace);
  const FunctionObject f = function_from_method(
      cx, BoundMethod{method, std::nullopt, ScopeChain(), std::nullopt, std::nullopt});
  gc::Gc<VTable>::write(cx.mc, vt).add_slot(name, ns, PropertyClass::any(), Value(Object(f)));
  auto global_class = cx.mc.make<Class>(QName(ns, cx.intern("global")), cx.avm2.class_defs().object, vt, true);
  auto script = cx.mc.make<Script>(
      ScriptObject::make(cx.mc, global_class, std::nullopt), domain, cx.mc.make<Method>("script$init()", &does_nothing),
      cx.mc.make<TranslationUnit>(std::make_shared<const swf::avm2::types::AbcFile>(), false, domain));
  Domain::export_definition(cx.mc, domain, QName(ns, name), script);
}

// An arena whose machine has the built-in library loaded; run() gives a
// context in the library's domain.
struct BuiltinsMachine {
  gc::Arena<Root> arena{&Root::make};
  BuiltinsMachine() {
    arena.mutate([](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      globals::load_builtins(cx);
    });
  }
  template <class F>
  void run(F&& f) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      f(cx);
    });
  }
};

}  // namespace kestrune::avm2::standin
