// The entry point of the AS3 benchmark movies: run() (or the public method
// `name`) of the document object, called inside one update. Nothing, with
// the benchmark skipped for the reason, when the movie has no document
// object or no such method.
#pragma once

#include <optional>

#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::bench {

inline std::optional<avm2::Result<avm2::Value>> call_document_run(UpdateContext& context, benchmark::State& state,
                                                                  const char* name = "run") {
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  const auto root = context.display_stage->get().children->child_at_depth(0);
  const auto object = root ? avm2::Object::from_handle(root->get().avm2_object) : std::nullopt;
  if (!object) {
    state.SkipWithError("the movie's document class was not made");
    return std::nullopt;
  }
  const avm2::Value self(*object);
  const auto run = self.get_public_property(cx.intern(name), cx);
  if (!run) {
    state.SkipWithError("the movie has no such method");
    return std::nullopt;
  }
  return run->call(self, {}, cx);
}

}  // namespace kestrune::bench
