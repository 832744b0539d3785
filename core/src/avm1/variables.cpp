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

Result<void> Activation::pop_any_call_arguments(Value count, CallArguments& args) {
  const double n = count.is_number() ? count.as_number_unchecked() : OSTREL_TRY(count.to_number(*this));
  Avm1& avm1 = context_.avm1;
  // A count as compilers write it (a small whole number) needs no wrapping.
  const std::size_t asked = n >= 0 && n <= 255 && n == static_cast<double>(static_cast<std::uint32_t>(n))
                                ? static_cast<std::size_t>(n)
                                : std::size_t{f64_to_wrapping_u32(n)};
  const std::size_t wanted = std::min(asked, avm1.stack_len());
  args.resize_for_overwrite(wanted);
  // The first argument is the top of the stack. Clip values are resolved as
  // they are popped (resolving one may make a level's clip); other values
  // are copied at once.
  const Value* top = avm1.top(wanted);
  bool plain = true;
  for (std::size_t i = 0; i < wanted && plain; ++i) plain = !top[i].is_movie_clip();
  if (plain) [[likely]] {
    for (std::size_t i = 0; i < wanted; ++i) args[i] = top[wanted - 1 - i];
    avm1.drop(wanted);
    return {};
  }
  for (std::size_t i = 0; i < wanted; ++i) {
    Value arg = pop();
    if (arg.is_movie_clip())
      if (auto resolved = arg.as_clip_unchecked().resolve(*this)) arg = Value(resolved->object);
    args[i] = arg;
  }
  return {};
}

Value Activation::display_clip_value(Value value) {
  if (auto reference = MovieClipReference::try_from_object(*this, value.as_object_unchecked()))
    return Value(*reference);
  return value;
}

}  // namespace kestrune::avm1
