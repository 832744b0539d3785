// Arbitrary bytes as one method body with its exception handlers (see
// method_input.hpp), verified and run under a 50 ms script budget: every
// path must end in a value or an error, never a crash, a fatal invariant, a
// hang or unbounded memory.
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
#include "method_input.hpp"
#include "../../tests/support/avm2_standin.hpp"

using namespace kestrune;
namespace abc = swf::avm2::types;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t flags = 0;
  const auto input = fuzz::method_file(data, size, flags);
  if (!input) return 0;
  const auto& shared = *input;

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
    const bool variadic = (flags & (abc::NEED_ARGUMENTS | abc::NEED_REST)) != 0;
    (void)avm2::function::exec(cx, bound, global,
                               variadic ? std::span<const avm2::Value>(args) : std::span<const avm2::Value>());
    return 0;
  });
  return 0;
}
