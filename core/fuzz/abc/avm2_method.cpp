// Arbitrary bytes as one method body with its exception handlers, verified
// and run under a 50 ms script budget: every path must end in a value or an
// error, never a crash, a fatal invariant, a hang or unbounded memory.
//
// Input: max stack, locals, method flags, handler count (one byte each),
// then per handler from, to, target (one byte each) and a type byte (odd:
// typed int, bit 1: a catch variable), then the code.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "gc/arena.hpp"
#include "../../tests/support/avm2_standin.hpp"

namespace {

using namespace kestrune;
namespace abc = swf::avm2::types;


// A small pool: strings, numbers, public names, a run-time name and the
// classes above as type names.
abc::AbcFile make_file() {
  abc::AbcFile file;
  auto& pool = file.constant_pool;
  pool.strings = {"", "x", "length", "int", "Number", "String", "Object", "Array", "e"};
  pool.ints = {-1, 0x7FFFFFFF, 1021};
  pool.uints = {0xFFFFFFFFu, 7};
  pool.doubles = {0.5, 4294967296.0, -0.0};
  pool.namespaces.push_back(abc::Namespace{abc::NamespaceKind::Package, abc::Index<abc::PoolString>(1)});
  pool.namespace_sets.push_back(abc::NamespaceSet{{abc::Index<abc::Namespace>(1)}});
  for (std::uint32_t s = 2; s <= 9; ++s) {
    abc::Multiname m;
    m.kind = abc::MultinameKind::QName;
    m.namespace_index = abc::Index<abc::Namespace>(1);
    m.name = abc::Index<abc::PoolString>(s);
    pool.multinames.push_back(m);
  }
  abc::Multiname late;
  late.kind = abc::MultinameKind::MultinameL;
  late.namespace_set = abc::Index<abc::NamespaceSet>(1);
  pool.multinames.push_back(late);
  abc::Multiname late_ns;
  late_ns.kind = abc::MultinameKind::RTQName;
  late_ns.name = abc::Index<abc::PoolString>(2);
  pool.multinames.push_back(late_ns);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint8_t handlers = data[3] & 3;
  std::size_t pos = 4;
  if (size < pos + handlers * 4u) return 0;

  abc::AbcFile file = make_file();
  abc::Method method;
  method.flags = data[2] & 0x47;  // the argument, activation, rest and dxns flags
  method.body = abc::Index<abc::MethodBody>(0);
  file.methods.push_back(method);
  abc::MethodBody body;
  body.max_stack = data[0];
  body.num_locals = 1 + (data[1] & 15);
  for (std::uint8_t i = 0; i < handlers; ++i, pos += 4) {
    abc::Exception e{data[pos], data[pos + 1], data[pos + 2], {}, {}};
    if (data[pos + 3] & 1) e.type_name = abc::Index<abc::Multiname>(3);
    if (data[pos + 3] & 2) e.variable_name = abc::Index<abc::PoolString>(8);
    body.exceptions.push_back(e);
  }
  body.code.assign(data + pos, data + size);
  file.method_bodies.push_back(std::move(body));
  auto shared = std::make_shared<const abc::AbcFile>(std::move(file));

  gc::Arena<avm2::standin::Root> arena(&avm2::standin::Root::make);
  arena.mutate([&](gc::Mutation& mc, avm2::standin::Root& root) {
    avm2::Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    auto domain = mc.make<avm2::Domain>(std::nullopt);
    avm2::standin::install_runtime(cx, domain);
    cx.domain = domain;
    root.avm2.time_limit.max_duration = std::chrono::milliseconds(50);
    root.avm2.time_limit.begin_update();
    auto tu = mc.make<avm2::TranslationUnit>(shared, false, domain);
    auto m = avm2::TranslationUnit::load_method(cx, tu, 0);
    if (!m) return 0;
    const avm2::Value global(avm2::ScriptObject::new_object(cx));
    const avm2::BoundMethod bound{*m, std::nullopt, avm2::ScopeChain({avm2::Scope{global, false}}), std::nullopt,
                                  std::nullopt};
    (void)avm2::function::exec(cx, bound, global, {});
    // A second call runs the cached operations (or repeats the refusal),
    // with arguments when the method takes any number of them.
    const avm2::Value args[] = {avm2::Value(1), avm2::Value::null()};
    const bool variadic = (method.flags & (abc::NEED_ARGUMENTS | abc::NEED_REST)) != 0;
    (void)avm2::function::exec(cx, bound, global, variadic ? std::span<const avm2::Value>(args) : std::span<const avm2::Value>());
    return 0;
  });
  return 0;
}
