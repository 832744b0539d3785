// Call arguments and the clip-value conversion of pushed values.
#include "core/avm1/activation.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

Result<CallArguments> Activation::pop_call_arguments(Value count) {
  CallArguments args;
  OSTREL_TRY(pop_call_arguments(count, args));
  return args;
}

Result<void> Activation::pop_call_arguments(Value count, CallArguments& args) {
  const double n = count.is_number() ? count.as_number_unchecked() : OSTREL_TRY(count.to_number(*this));
  const std::size_t wanted = std::min<std::size_t>(f64_to_wrapping_u32(n), context_.avm1.stack_len());
  args.resize(wanted);
  for (std::size_t i = 0; i < wanted; ++i) {
    Value arg = pop();
    if (arg.is_movie_clip())
      if (auto resolved = arg.as_clip_unchecked().resolve(*this)) arg = Value(resolved->object);
    args[i] = arg;
  }
  return {};
}

Value Activation::clip_value(Value value) {
  if (auto object = value.as_object(); object && holds_display_payload(*object))
    if (auto reference = MovieClipReference::try_from_object(*this, *object)) return Value(*reference);
  return value;
}

}  // namespace kestrune::avm1
