#pragma once
// Hand-assembled method bodies for verifier and interpreter tests: a code
// emitter over the ABC opcode table, a file of methods with bodies, and a
// runner that loads the file over the stand-in library and calls a method
// with a global object as its receiver and only scope.
#include <cstdint>
#include <string>
#include <vector>

#include "core/avm2/activation.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/verify.hpp"
#include "library_fixture.hpp"
#include "swf/avm2/opcodes.hpp"

namespace kestrune::avm2::testing {

using swf::avm2::OpKind;

struct Code {
  std::vector<std::uint8_t> bytes;

  std::uint32_t here() const { return static_cast<std::uint32_t>(bytes.size()); }
  Code& op(OpKind k) {
    bytes.push_back(swf::avm2::op_info(k).opcode);
    return *this;
  }
  Code& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Code& u30(std::uint32_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      if (v) b |= 0x80;
      bytes.push_back(b);
    } while (v);
    return *this;
  }
  Code& s24(std::int32_t v) {
    for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Code& op(OpKind k, std::uint32_t a) { return op(k).u30(a); }
  Code& op(OpKind k, std::uint32_t a, std::uint32_t b) { return op(k).u30(a).u30(b); }
  Code& push_byte(std::int8_t v) { return op(OpKind::PushByte).u8(static_cast<std::uint8_t>(v)); }
  // A branch to an offset already known (backward, or computed).
  Code& branch_to(OpKind k, std::uint32_t target) {
    const std::int32_t rel = static_cast<std::int32_t>(target) - static_cast<std::int32_t>(here() + 4);
    return op(k).s24(rel);
  }
  // A forward branch, patched later with land().
  std::uint32_t branch(OpKind k) {
    op(k).s24(0);
    return here() - 3;
  }
  void land(std::uint32_t patch) {
    const std::int32_t rel = static_cast<std::int32_t>(here()) - static_cast<std::int32_t>(patch + 3);
    for (int i = 0; i < 3; ++i) bytes[patch + i] = static_cast<std::uint8_t>(rel >> (8 * i));
  }
};

struct BodySpec {
  Code code;
  std::uint32_t max_stack = 8;
  std::uint32_t locals = 1;
  std::vector<abc::Exception> exceptions;
  std::uint8_t flags = 0;
  std::uint32_t params = 0;
  std::vector<abc::Trait> traits;
};

// A file of methods with bodies, above the stand-in library.
struct Program {
  AbcBuilder b;

  std::uint32_t add_method(BodySpec spec, const std::string& name = "") {
    const std::uint32_t index = b.method(name, spec.flags);
    abc::Method& m = b.file.methods[index];
    for (std::uint32_t i = 0; i < spec.params; ++i) m.params.push_back(abc::MethodParam{});
    abc::MethodBody body;
    body.method = abc::Index<abc::Method>(index);
    body.max_stack = spec.max_stack;
    body.num_locals = spec.locals;
    body.code = std::move(spec.code.bytes);
    body.exceptions = std::move(spec.exceptions);
    body.traits = std::move(spec.traits);
    m.body = abc::Index<abc::MethodBody>(static_cast<std::uint32_t>(b.file.method_bodies.size()));
    b.file.method_bodies.push_back(std::move(body));
    return index;
  }
  std::uint32_t str(const std::string& s) { return b.str(s); }
  std::uint32_t name(const std::string& s) { return b.pub(s); }
  // A multiname with a run-time name over the public namespace.
  std::uint32_t runtime_name() {
    if (!b.public_ns) b.public_ns = b.ns(abc::NamespaceKind::Package, "");
    b.file.constant_pool.namespace_sets.push_back(abc::NamespaceSet{{abc::Index<abc::Namespace>(*b.public_ns)}});
    abc::Multiname m;
    m.kind = abc::MultinameKind::MultinameL;
    m.namespace_set = abc::Index<abc::NamespaceSet>(static_cast<std::uint32_t>(b.file.constant_pool.namespace_sets.size()));
    b.file.constant_pool.multinames.push_back(m);
    return static_cast<std::uint32_t>(b.file.constant_pool.multinames.size());
  }
  std::uint32_t int_const(std::int32_t v) {
    b.file.constant_pool.ints.push_back(v);
    return static_cast<std::uint32_t>(b.file.constant_pool.ints.size());
  }
  std::uint32_t double_const(double v) {
    b.file.constant_pool.doubles.push_back(v);
    return static_cast<std::uint32_t>(b.file.constant_pool.doubles.size());
  }
};

// Lines a test's `trace` native received.
inline std::vector<std::string>& traced() {
  static std::vector<std::string> lines;
  return lines;
}

inline Result<Value> trace_native(Context& cx, Value, std::span<const Value> args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += OSTREL_TRY(args[i].coerce_to_string(cx)).display();
  }
  traced().push_back(line);
  return Value();
}

// The loaded program: its unit, domain and global object.
struct Loaded {
  gc::Gc<TranslationUnit> tu;
  gc::Gc<Domain> domain;
  Value global;
};

// int, uint, Number, String and Boolean as the type tests know them.
inline void install_primitive_classes(Context& cx, gc::Gc<Domain> domain) {
  const auto make = [&](std::string_view name, BuiltinType type) {
    auto cls = make_class(cx, "", name, true, cx.mc.make<VTable>());
    Class::set_builtin_type(cx.mc, cls, type);
    Domain::export_class(cx.mc, domain, cls);
    return cls;
  };
  cx.avm2.classes.int_class = make("int", BuiltinType::Int);
  cx.avm2.classes.uint_class = make("uint", BuiltinType::Uint);
  cx.avm2.classes.number = make("Number", BuiltinType::Number);
  cx.avm2.classes.string = make("String", BuiltinType::String);
  cx.avm2.classes.boolean = make("Boolean", BuiltinType::Boolean);
  auto array = make_class(cx, "", "Array", false, cx.mc.make<VTable>());
  Domain::export_class(cx.mc, domain, array);
  cx.avm2.classes.array = array;
}

// Describes a result as "int 2", "number -0", "string 12", "boolean false".
inline std::string describe_value(Context& cx, const Value& v) {
  if (v.is_integer()) return "int " + std::to_string(v.as_integer());
  if (v.is_number()) {
    const double n = v.as_number();
    if (n == 0 && std::signbit(n)) return "number -0";
    return "number " + v.coerce_to_string(cx)->display();
  }
  if (v.is_bool()) return std::string("boolean ") + (v.as_bool() ? "true" : "false");
  if (v.is_string()) return "string " + v.as_string().display();
  if (v.is_null()) return "null";
  if (v.is_undefined()) return "undefined";
  return "object";
}

inline Loaded load_program(Context& cx, Program& program) {
  LibraryFile lib;
  lib.load(cx);
  install_primitive_classes(cx, *cx.avm2.builtins_domain);
  auto domain = cx.mc.make<Domain>(cx.avm2.builtins_domain);
  define_value(cx, domain, "", "trace", Value(Object(native_function(cx, "trace", &trace_native))), &does_nothing);
  cx.domain = domain;
  auto tu = program.b.unit(cx, domain);
  return Loaded{tu, domain, Value(ScriptObject::new_object(cx))};
}

// Calls method `index` of the program with a receiver and a saved chain.
inline Result<Value> call_with(Context& cx, const Loaded& loaded, std::uint32_t index, Value receiver,
                               std::span<const Value> args) {
  auto method = OSTREL_TRY(TranslationUnit::load_method(cx, loaded.tu, index));
  const BoundMethod bound{method, std::nullopt, ScopeChain({Scope{loaded.global, false}}), std::nullopt, std::nullopt};
  return function::exec(cx, bound, receiver, args);
}

// Calls method `index` of the program with the global object as receiver
// and only scope.
inline Result<Value> call_method(Context& cx, const Loaded& loaded, std::uint32_t index,
                                 std::span<const Value> args = {}) {
  auto method = OSTREL_TRY(TranslationUnit::load_method(cx, loaded.tu, index));
  const BoundMethod bound{method, std::nullopt, ScopeChain({Scope{loaded.global, false}}), std::nullopt, std::nullopt};
  return function::exec(cx, bound, loaded.global, args);
}

// The printed op list of a method after verification, or the error's message.
inline std::string verified_ops(Context& cx, const Loaded& loaded, std::uint32_t index, bool with_outer = true) {
  auto method = TranslationUnit::load_method(cx, loaded.tu, index).value();
  if (!Method::resolve_signature(cx, method)) return "signature";
  const ScopeChain outer = with_outer ? ScopeChain({Scope{loaded.global, false}}) : ScopeChain();
  auto info = verify::verify_method(cx, method, outer);
  if (!info) return message_of(info.error());
  return print_ops(**info, cx.mc);
}

}  // namespace kestrune::avm2::testing
