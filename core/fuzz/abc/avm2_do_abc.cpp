// ABC blocks loaded into a fresh domain: parsing, pools, traits, classes and
// scripts on arbitrary bytes must end in a value or an error, never a crash,
// a fatal invariant, a hang or unbounded memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/avm2/context.hpp"
#include "gc/arena.hpp"
#include "../../tests/support/avm2_standin.hpp"

using namespace kestrune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t flags = data[0] & 1;
  gc::Arena<avm2::standin::Root> arena(&avm2::standin::Root::make);
  arena.mutate([&](gc::Mutation& mc, avm2::standin::Root& root) {
    avm2::Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    // Script initialisers run bytecode: keep each input to a short budget.
    root.avm2.time_limit.max_duration = std::chrono::milliseconds(50);
    root.avm2.time_limit.begin_update();
    auto domain = mc.make<avm2::Domain>(std::nullopt);
    // Object, the value classes and the domain's memory.
    avm2::standin::install_runtime(cx, domain);
    auto entry = avm2::Avm2::do_abc(cx, std::span(data + 1, size - 1), flags, domain);
    if (entry && *entry) (void)avm2::Script::run_initializer(cx, **entry);
    return 0;
  });
  return 0;
}
