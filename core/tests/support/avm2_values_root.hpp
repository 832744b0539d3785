#pragma once
// A GC root for programs that run natives over one AVM2 record: the string
// interner, the record, and the values the program keeps between runs.
#include <utility>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "gc/arena.hpp"

namespace kestrune::testing {

struct Avm2ValuesRoot {
  AvmStringInterner strings;
  avm2::Avm2 avm2;
  std::vector<avm2::Value> keep;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
    t.trace(keep);
  }
  static Avm2ValuesRoot make(gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    avm2::Avm2 state(mc, strings);
    return Avm2ValuesRoot{std::move(strings), std::move(state), {}};
  }
};

}  // namespace kestrune::testing
