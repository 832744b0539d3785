#pragma once
// An arena whose root holds an interner and a list of kept strings, for the
// string tests.
#include <vector>

#include "common/avm_string.hpp"
#include "common/string_interner.hpp"
#include "gc/arena.hpp"

namespace kestrune::testing {

struct StringRoot {
  AvmStringInterner interner;
  std::vector<AvmString> kept;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(interner);
    tracer.trace(kept);
  }
};

inline gc::Arena<StringRoot> make_string_arena() {
  return gc::Arena<StringRoot>([](gc::Mutation& mc) { return StringRoot{AvmStringInterner(mc), {}}; });
}

// Runs `f(StringContext&, StringRoot&)` in one mutation.
template <class F>
decltype(auto) with_strings(gc::Arena<StringRoot>& arena, F&& f) {
  return arena.mutate([&](gc::Mutation& mc, StringRoot& root) {
    StringContext context{mc, root.interner};
    return f(context, root);
  });
}

inline wstr::WStr latin1(std::string_view text) { return wstr::WStr::from_latin1(text); }

}  // namespace kestrune::testing
