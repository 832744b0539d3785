// Arbitrary bytes (as UTF-8 text) parsed by the AVM1 XML class: the parse
// ends with one of the class's statuses, the tree writes itself back, and the
// text written, read again without error, is written the same. The arena has
// a 16 MiB budget and the script clock a 20 ms limit, so that a huge tree
// meets the budget's refusal rather than the allocator's.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/runtime.hpp"

using namespace kestrune;
using namespace kestrune::avm1;

namespace {
struct FuzzRoot {
  AvmStringInterner strings;
  Avm1 avm1;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(strings);
    tracer.trace(avm1);
  }
};
constexpr std::size_t kBudget = std::size_t{16} << 20;

void check(bool ok) {
  if (!ok) std::abort();
}

bool is_status(double s) { return s == 0 || s == -3 || s == -6 || s == -7 || s == -8 || s == -10; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gc::Arena<FuzzRoot> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    StringContext sc{mc, strings};
    Avm1 avm1(sc, 32);
    return FuzzRoot{std::move(strings), std::move(avm1)};
  });
  arena.set_budget(kBudget);
  const base::SystemClock& clock = base::SystemClock::instance();
  ScriptTiming timing;
  timing.max_execution_duration = std::chrono::milliseconds(20);
  timing.begin_update(clock.now());
  AvmRng rng(1);
  HeadlessDisplay display(8);
  HeadlessPlayer player;
  arena.mutate([&](gc::Mutation& mc, FuzzRoot& root) {
    Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
    const DisplayHandle clip = HeadlessDisplay::make_root(cx, 8);
    player.stage_clip = clip;
    Environment& env = cx.avm1.environment(8);
    Activation act(cx, ActivationIdentifier::root("[Fuzz]"), 8, env.global_scope, cx.avm1.constant_pool(), clip,
                   Value(env.global()));
    auto parse = [&](AvmString text) -> std::optional<std::pair<double, AvmString>> {
      const Value args[] = {Value(text)};
      auto doc = env.prototypes.xml_constructor.construct(act, args);
      if (!doc || !doc->is_object()) return std::nullopt;  // a limit was met
      const Object object = doc->as_object_unchecked();
      const auto status = object.get(act, AvmString::new_static(mc, "status"));
      auto written = object.call_method(act, AvmString::new_static(mc, "toString"), {}, ExecutionReason::Special);
      if (!status || !written || !written->is_string()) return std::nullopt;
      return std::pair{status->as_number_unchecked(), written->as_string_unchecked()};
    };
    const auto first = parse(AvmString::new_utf8(mc, std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!first) return;
    check(is_status(first->first));
    if (first->first != 0) return;
    const auto second = parse(first->second);
    if (!second) return;
    // Names are written unescaped, so a name holding a quote may not read
    // back; whatever reads back cleanly is the same text.
    check(is_status(second->first));
    if (second->first == 0) check(second->second.as_wstr() == first->second.as_wstr());
  });
  return 0;
}
