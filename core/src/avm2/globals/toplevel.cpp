// Top-level functions.
#include "core/avm2/globals/toplevel.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals::toplevel {

Result<Value> trace(Context& cx, Value, std::span<const Value> args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += OSTREL_TRY(args[i].coerce_to_string(cx)).display();
  }
  if (cx.avm2.trace_output) cx.avm2.trace_output(line);
  return Value();
}

}  // namespace kestrune::avm2::globals::toplevel
