#pragma once
// Natives of members the engine declares but does not implement: each
// reports its class and member to the player's stub tracker and answers a
// fixed neutral value, ignoring its arguments.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/avm1/globals/system_host.hpp"

namespace kestrune::avm1::globals {

// A string literal usable as a template argument.
template <std::size_t N>
struct Literal {
  char text[N];
  constexpr Literal(const char (&t)[N]) { std::copy_n(t, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

enum class Answer : std::uint8_t { Undefined, False, True, Null, Zero, One };

inline Value answer_value(Answer answer) {
  switch (answer) {
    case Answer::Undefined: break;
    case Answer::False: return Value(false);
    case Answer::True: return Value(true);
    case Answer::Null: return Value::null();
    case Answer::Zero: return Value(0.0);
    case Answer::One: return Value(1.0);
  }
  return Value();
}

inline void report_stub(Activation& activation, std::string_view class_name, std::string_view member) {
  activation.context().player.encounter_stub(class_name, member);
}

template <Literal Class, Literal Member, Answer A = Answer::Undefined>
Result<Value> stub(Activation& activation, Object, std::span<const Value>) {
  report_stub(activation, Class.view(), Member.view());
  return answer_value(A);
}

// A new empty array made by the running environment's Array constructor.
inline Result<Value> new_empty_array(Activation& activation) {
  return activation.prototypes().array_constructor.construct(activation, {});
}

// The player's system services, or none when scripts run without a player.
inline SystemHost* system_host(Activation& activation) { return activation.context().player.system(); }

}  // namespace kestrune::avm1::globals
