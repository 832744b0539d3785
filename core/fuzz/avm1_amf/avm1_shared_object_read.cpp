// SharedObject.getLocal over stored bytes that may be anything: the bytes
// stand in the storage under the key getLocal asks for, and the data read
// from them is then written again (getSize) and flushed. Nothing may crash,
// hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/clock.hpp"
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

AvmString name(Context& cx, std::string_view ascii) {
  return cx.strings.interner.intern_wstr(cx.mc, wstr::WStr::from_latin1(ascii));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryStorageBackend storage;
  storage.put("example.com/face.swf/so", std::vector<std::uint8_t>(data, data + size));
  gc::Arena<FuzzRoot> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    StringContext sc{mc, strings};
    Avm1 avm1(sc, 32);
    return FuzzRoot{std::move(strings), std::move(avm1)};
  });
  arena.set_budget(kBudget);
  const base::SystemClock& clock = base::SystemClock::instance();
  ScriptTiming timing;
  timing.begin_update(clock.now());
  AvmRng rng(1);
  HeadlessDisplay display(8);
  display.movie_url = "http://example.com/face.swf";
  HeadlessPlayer player;
  player.storage_backend = &storage;
  arena.mutate([&](gc::Mutation& mc, FuzzRoot& root) {
    Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
    const DisplayHandle clip = HeadlessDisplay::make_root(cx, 8);
    display.root = clip;
    player.stage_clip = clip;
    Environment& env = cx.avm1.environment(8);
    Activation act(cx, ActivationIdentifier::root("[Fuzz]"), 8, env.global_scope, cx.avm1.constant_pool(), clip,
                   Value(env.global()));
    const Value shared_object_class = env.global().get(act, name(cx, "SharedObject")).value_or(Value());
    if (!shared_object_class.is_object()) std::abort();
    const Value args[] = {Value(name(cx, "so"))};
    const auto so = shared_object_class.as_object_unchecked().call_method(act, name(cx, "getLocal"), args,
                                                                         ExecutionReason::FunctionCall);
    if (!so || !so->is_object()) std::abort();
    // Whatever was read, it writes again: a size and a flush answer.
    const Object object = so->as_object_unchecked();
    const auto written = object.call_method(act, name(cx, "getSize"), {}, ExecutionReason::FunctionCall);
    if (!written || !written->is_number()) std::abort();
    const auto flushed = object.call_method(act, name(cx, "flush"), {}, ExecutionReason::FunctionCall);
    if (!flushed || !flushed->is_bool()) std::abort();
  });
  arena.collect_all();
  return 0;
}
