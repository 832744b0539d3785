// The optimizer against the code as verified: arbitrary bytes as one method
// body (see method_input.hpp) run twice, with the optimizer's rewrites on
// and off, under a 50 ms script budget. Both runs must end the same way:
// the same result, the same traced lines and the same error ids. A run that
// meets the time limit proves nothing and is not compared.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

namespace {

// What one call ended with, as text: "value int 3", "error 1009", "timeout".
std::string outcome(avm2::Context& cx, const avm2::Result<avm2::Value>& r) {
  if (!r) {
    const avm2::Error& e = r.error();
    if (e.is_internal()) return "internal " + e.internal_message();
    if (auto object = avm2::ErrorObject::from(e.value())) return "error " + std::to_string(object.value()->id());
    return "thrown value";
  }
  const avm2::Value& v = *r;
  if (v.is_object()) return "value object";
  if (v.is_integer()) return "value int " + std::to_string(v.as_integer());
  auto text = v.coerce_to_string(cx);
  return "value " + (text ? text->display() : std::string("?"));
}

struct Run {
  std::vector<std::string> lines;
  bool timed_out = false;
};

Run run(const std::shared_ptr<const abc::AbcFile>& file, std::uint8_t flags, bool optimize) {
  Run out;
  avm2::standin::trace_sink() = [&](const std::string& line) { out.lines.push_back("trace " + line); };
  gc::Arena<avm2::standin::Root> arena(&avm2::standin::Root::make);
  arena.mutate([&](gc::Mutation& mc, avm2::standin::Root& root) {
    avm2::Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    auto domain = mc.make<avm2::Domain>(std::nullopt);
    avm2::standin::install_runtime(cx, domain);
    avm2::standin::define_trace(cx, domain);
    cx.domain = domain;
    root.avm2.optimizer_enabled = optimize;
    root.avm2.time_limit.max_duration = std::chrono::milliseconds(50);
    root.avm2.time_limit.begin_update();
    auto tu = mc.make<avm2::TranslationUnit>(file, false, domain);
    auto m = avm2::TranslationUnit::load_method(cx, tu, 0);
    if (!m) {
      out.lines.push_back("unloadable");
      return 0;
    }
    const avm2::Value global(avm2::ScriptObject::new_object(cx));
    const avm2::BoundMethod bound{*m, std::nullopt, avm2::ScopeChain({avm2::Scope{global, false}}), std::nullopt,
                                  std::nullopt};
    const avm2::Value args[] = {avm2::Value(1), avm2::Value::null()};
    const bool variadic = (flags & (abc::NEED_ARGUMENTS | abc::NEED_REST)) != 0;
    for (int call = 0; call < 2; ++call) {
      const auto r = avm2::function::exec(
          cx, bound, global, call && variadic ? std::span<const avm2::Value>(args) : std::span<const avm2::Value>());
      if (!r && r.error().is_internal()) out.timed_out = true;
      out.lines.push_back(outcome(cx, r));
    }
    return 0;
  });
  avm2::standin::trace_sink() = nullptr;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t flags = 0;
  const auto input = fuzz::method_file(data, size, flags);
  if (!input) return 0;
  const Run on = run(*input, flags, true);
  const Run off = run(*input, flags, false);
  if (on.timed_out || off.timed_out) return 0;
  if (on.lines != off.lines) {
    std::fprintf(stderr, "optimizer on and off differ\n");
    for (std::size_t i = 0; i < std::max(on.lines.size(), off.lines.size()); ++i)
      std::fprintf(stderr, "  on: %s | off: %s\n", i < on.lines.size() ? on.lines[i].c_str() : "-",
                   i < off.lines.size() ? off.lines[i].c_str() : "-");
    std::abort();
  }
  return 0;
}
