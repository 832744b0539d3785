#include "core/avm2/uncaught.hpp"

#include <string>
#include <utility>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_table.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

void uncaught_error(Context& cx, const Error& error, std::string_view context_text) {
  ++cx.avm2.uncaught_error_count;
  if (!error.is_internal()) {
    const auto object = ErrorObject::from(error.value());
    if (object && (*object)->id() == static_cast<std::int32_t>(error_number(ErrorId::OutOfMemory)))
      ++cx.avm2.uncaught_out_of_memory_errors;
  }
  // The description may run the error's toString, which must not meet the
  // call-depth limit that raised the error; the native stack bound stays.
  const std::uint32_t depth = std::exchange(cx.avm2.call_depth, 0);
  const std::uintptr_t origin = cx.avm2.stack_origin;
  const std::string description = error.fmt(cx);
  cx.avm2.call_depth = depth;
  cx.avm2.stack_origin = origin;
  if (cx.player) {
    cx.player->report_uncaught_error(description, context_text);
  } else {
    base::log::error("kestrune_core::avm2", "{}: {}", context_text, description);
  }
}

}  // namespace kestrune::avm2
