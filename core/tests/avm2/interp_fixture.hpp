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
#include "abc_code.hpp"
#include "avm2_standin.hpp"
#include "library_fixture.hpp"
#include "swf/avm2/opcodes.hpp"

namespace kestrune::avm2::testing {

using standin::Code;
using swf::avm2::OpKind;

struct BodySpec {
  Code code;
  std::uint32_t max_stack = 8;
  std::uint32_t max_scope_depth = 8;
  std::uint32_t locals = 1;
  std::vector<abc::Exception> exceptions;
  std::uint8_t flags = 0;
  std::uint32_t params = 0;
  std::vector<abc::Trait> traits;
};

// A file of methods with bodies, above the stand-in library.
struct Program {
  AbcBuilder b;

  std::uint32_t add_method(BodySpec method_body, const std::string& name = "") {
    const std::uint32_t index = b.method(name, method_body.flags);
    abc::Method& m = b.file.methods[index];
    for (std::uint32_t i = 0; i < method_body.params; ++i) m.params.push_back(abc::MethodParam{});
    abc::MethodBody body;
    body.method = abc::Index<abc::Method>(index);
    body.max_stack = method_body.max_stack;
    body.num_locals = method_body.locals;
    body.max_scope_depth = method_body.max_scope_depth;
    body.code = std::move(method_body.code.bytes);
    body.exceptions = std::move(method_body.exceptions);
    body.traits = std::move(method_body.traits);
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
    m.namespace_set = abc::Index<abc::NamespaceSet>(
        static_cast<std::uint32_t>(b.file.constant_pool.namespace_sets.size()));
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

// Lines the program's `trace` received.
inline std::vector<std::string>& traced() {
  static std::vector<std::string> lines;
  return lines;
}

// The loaded program: its unit, domain and global object.
struct Loaded {
  gc::Gc<TranslationUnit> tu;
  gc::Gc<Domain> domain;
  Value global;
};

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
  standin::install_value_classes(cx, *cx.avm2.builtins_domain);
  auto domain = cx.mc.make<Domain>(cx.avm2.builtins_domain);
  Domain::init_default_domain_memory(cx, domain);
  standin::trace_sink() = [](const std::string& line) { traced().push_back(line); };
  standin::define_trace(cx, domain);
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
