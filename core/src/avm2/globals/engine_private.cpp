// The library's private helpers. A helper called with the wrong number of
// arguments only warns: the calls come from the library's own code, and a
// mistake there must not stop a movie.
#include "core/avm2/globals/engine_private.hpp"

#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/runtime/stub.hpp"
#include "wstr/ops.hpp"

namespace kestrune::avm2::globals::engine_private {

namespace {

// Natives that the library's script code calls to report unfinished features, write warnings and
// ask whether a string has an owner. The four stub natives share report_stub, which checks the
// argument count against a table, converts the arguments to text and hands the Stub from make_stub
// to the player's tracker. The enum value picks both the table row and the kind of Stub.
enum class StubNative : std::uint8_t { Getter, Setter, Method, Constructor };

// Both bounds are inclusive. wrong_args is the whole warning text, logged as it is.
struct StubNativeInfo {
  std::size_t min_args;
  std::size_t max_args;
  std::string_view wrong_args;
};

// Indexed by the StubNative value, so the rows must keep the order of the enum: Method is 2 and
// takes the third row, two or three arguments.
constexpr StubNativeInfo kStubNatives[] = {
    {2, 2, "(__kestrune__.stub_getter called with wrong args)"},
    {2, 2, "(__kestrune__.stub_setter called with wrong args)"},
    {2, 3, "(__kestrune__.stub_method called with wrong args)"},
    {1, 2, "(__kestrune__.stub_constructor called with wrong args)"},
};

// Moves the strings out of texts, which is spent afterwards. The required elements are read
// without a bounds check, so the argument count must have been checked before.
Stub make_stub(StubNative which, std::vector<std::string>& texts) {
  auto owned = [&](std::size_t i) { return StubText::owned(std::move(texts[i])); };
  // The optional last argument. For a method called with two texts, index 2 is not below size 2,
  // so the stub has no detail.
  auto detail = [&](std::size_t i) -> std::optional<StubText> {
    if (i < texts.size()) return owned(i);
    return std::nullopt;
  };
  switch (which) {
    case StubNative::Getter: return Stub::avm2_getter(owned(0), owned(1));
    case StubNative::Setter: return Stub::avm2_setter(owned(0), owned(1));
    case StubNative::Method: return Stub::avm2_method(owned(0), owned(1), detail(2));
    case StubNative::Constructor: return Stub::avm2_constructor(owned(0), detail(1));
  }
  base::fatal("unknown stub native");
}

Result<Value> report_stub(Context& cx, StubNative which, std::span<const Value> args) {
  const StubNativeInfo& info = kStubNatives[static_cast<std::size_t>(which)];
  if (args.size() < info.min_args || args.size() > info.max_args) {
    base::log::warn(kLogTarget, "{}", info.wrong_args);
    return Value();
  }
  std::vector<std::string> texts;
  // Conversion comes before the test for a player, so an argument that fails to convert returns
  // its error even when nothing would be reported.
  for (const Value& arg : args)
    texts.push_back(OSTREL_TRY(arg.coerce_to_string(cx)).as_wstr().to_utf8_lossy().into_string());
  // Outside a player there is no tracker to report to.
  if (cx.player) cx.player->stub_tracker().encounter(make_stub(which, texts));
  return Value();
}

}  // namespace

Result<Value> stub_getter(Context& cx, Value, std::span<const Value> args) {
  return report_stub(cx, StubNative::Getter, args);
}
Result<Value> stub_setter(Context& cx, Value, std::span<const Value> args) {
  return report_stub(cx, StubNative::Setter, args);
}
Result<Value> stub_method(Context& cx, Value, std::span<const Value> args) {
  return report_stub(cx, StubNative::Method, args);
}
Result<Value> stub_constructor(Context& cx, Value, std::span<const Value> args) {
  return report_stub(cx, StubNative::Constructor, args);
}

Result<Value> log_warn(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) {
    base::log::warn(kLogTarget, "(__kestrune__.log_warn called with no arg)");
    return Value();
  }
  std::vector<AvmString> strings;
  // Keeps the converted strings alive while units, which is built from them, is joined. The
  // arguments "a" and 3 are logged as "a 3".
  for (const Value& arg : args) strings.push_back(OSTREL_TRY(arg.coerce_to_string(cx)));
  std::vector<wstr::WStr> units(strings.begin(), strings.end());
  const wstr::WString joined = wstr::join(units, wstr::WStr::from_latin1(" "));
  base::log::warn(kLogTarget, "{}", joined.as_wstr().to_utf8_lossy().view());
  return Value();
}

// Converts nothing: a missing argument or one that is not a string gives false.
Result<Value> is_dependent(Context&, Value, std::span<const Value> args) {
  if (args.empty() || !args[0].is_string()) return Value(false);
  return Value(args[0].as_string().owner().has_value());
}

}  // namespace kestrune::avm2::globals::engine_private
