// ABC blocks loaded into a fresh domain: parsing, pools, traits, classes and
// scripts on arbitrary bytes must end in a value or an error, never a crash,
// a fatal invariant, a hang or unbounded memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/avm2/context.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "gc/arena.hpp"

namespace {

using namespace kestrune;

struct Root {
  AvmStringInterner strings;
  avm2::Avm2 avm2;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t flags = data[0] & 1;
  gc::Arena<Root> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    avm2::Avm2 state(mc, strings);
    avm2::install_provisional_classes(mc, strings, state);
    return Root{std::move(strings), std::move(state)};
  });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    avm2::Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    // Script initialisers run bytecode: keep each input to a short budget.
    root.avm2.time_limit.max_duration = std::chrono::milliseconds(50);
    root.avm2.time_limit.begin_update();
    auto domain = mc.make<avm2::Domain>(std::nullopt);
    avm2::Domain::export_class(mc, domain, root.avm2.class_defs().object);
    auto entry = avm2::Avm2::do_abc(cx, std::span(data + 1, size - 1), flags, domain);
    if (entry && *entry) (void)avm2::Script::run_initializer(cx, **entry);
    return 0;
  });
  return 0;
}
