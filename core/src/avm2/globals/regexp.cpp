// RegExp natives and hooks.
#include "core/avm2/globals/regexp.hpp"

#include <limits>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2 {

// Holds the RegExp object's record and the natives that scripts reach through it. A record starts
// empty from allocator, and init then fills in its source and flags. The exec and test natives
// both go through search, which picks the start position from the global flag and lastIndex and
// then calls regexp::exec, the one place here where the matcher runs. Natives given a receiver
// that is not a RegExp return undefined instead of raising an error.
void RegExpObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  // The record's own references must be reported too, or the collector could free them while the
  // RegExp is still in use.
  regexp_.trace(tracer);
}

Result<avm2::Object> RegExpObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return avm2::Object(
      RegExpObject(ScriptObject::instance_record<RegExpObjectData>(cx.mc, class_object, cx.common().empty_string())));
}

Result<Value> RegExpObject::construct(Context& cx, std::span<const Value> args) {
  return ClassObject::construct(cx, cx.avm2.classes().regexp, args);
}

namespace regexp {

Error search_limit_error(Context& cx) {
  constexpr std::uint32_t kId = 1099;
  auto object = error::construct_error(
      cx, ErrorClassRole::Error,
      "Error #1099: The regular expression search exceeded its backtracking, depth or memory limit.", kId);
  // Building the error object can itself fail; that failure is then what the caller gets.
  if (!object) return std::move(object).error();
  return Error::from_error_object(*object);
}

Result<std::optional<RegExpMatch>> exec(Context& cx, RegExpObject re, AvmString subject, std::uint64_t start) {
  // The lambda ends the mutable borrow as soon as the search returns, so the record is free again
  // when search_limit_error constructs an object. An empty optional inside a good result means no
  // match; only a search that hit its limit becomes an error.
  base::Result<std::optional<RegExpMatch>, SearchLimit> found = [&] {
    auto r = re.borrow_mut(cx.mc);
    return r->exec(subject, start);
  }();
  if (!found) return std::unexpected(search_limit_error(cx));
  return std::move(*found);
}

AvmString text_of(Context& cx, AvmString subject, UnitRange range) {
  StringContext sc = cx.strings();
  return AvmString::substring(sc, subject, range.start, range.end);
}

Value index_value(std::uint64_t i) {
  // An int32 holds at most 2147483647, so 2147483648 and above are returned as a Number.
  if (i < (std::uint64_t{1} << 31)) return Value(static_cast<std::int32_t>(i));
  return Value(static_cast<double>(i));
}

}  // namespace regexp

namespace globals::reg_exp {

namespace {

Result<Value> flag(Value receiver, RegExpFlags::Bit bit) {
  const auto re = RegExpObject::from(receiver);
  if (!re) return Value();
  return Value(re->borrow()->flags().has(bit));
}

// The subject of exec and test: a null argument is searched as "null".
AvmString subject_of(Context& cx, std::span<const Value> args) {
  const Value v = arg(args, 0);
  if (v.is_string()) return v.as_string();
  if (v.is_null()) return cx.common().str_null();
  // Whatever is neither a String nor null, undefined included, is searched as empty text.
  return cx.common().empty_string();
}

// The search of exec and test with the lastIndex rules of the global flag.
Result<std::optional<RegExpMatch>> search(Context& cx, RegExpObject re, AvmString subject) {
  // Flag and position are read under one short borrow, which must end before regexp::exec borrows
  // the record mutably. Without the global flag lastIndex is ignored and the search starts at 0.
  const auto [global, start] = [&] {
    auto r = re.borrow();
    const bool g = r->flags().has(RegExpFlags::Global);
    return std::pair{g, g ? r->last_index() : std::uint64_t{0}};
  }();
  auto found = OSTREL_TRY(regexp::exec(cx, re, subject, start));
  // The next global search resumes where this match ended: /a/g on "banana" matches at 1 and
  // stores 2, so the following call finds the "a" at 3.
  if (found && global) re.borrow_mut(cx.mc)->set_last_index(found->range.end);
  return found;
}

}  // namespace

Result<Value> call_handler(Context& cx, Value, std::span<const Value> args) {
  // Only a lone RegExp argument is handed back as the same object. With a second argument, even
  // undefined, a new RegExp is constructed.
  if (args.size() == 1 && RegExpObject::from(args[0])) return args[0];
  return RegExpObject::construct(cx, args);
}

Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto self = RegExpObject::from(receiver);
  if (!self) return Value();
  const Value pattern = arg(args, 0), flags = arg(args, 1);
  if (const auto other = RegExpObject::from(pattern)) {
    // Flags beside a RegExp pattern are refused unless undefined; null counts as given and fails
    // as well.
    if (!flags.is_undefined()) return std::unexpected(error::make_error(cx, ErrorId::RegExpFlagsFromRegExp));
    // Source and flags are copied out before self is borrowed mutably, because other may be the
    // same object and the two borrows would then overlap.
    const auto [source, copied] = [&] {
      auto o = other->borrow();
      return std::pair{o->source(), o->flags()};
    }();
    auto r = self->borrow_mut(cx.mc);
    r->set_source(source);
    r->set_flags(copied);
    return Value();
  }
  // Each text is converted before the record is borrowed: a toString may
  // reach this very RegExp.
  const AvmString source = pattern.is_undefined() ? cx.common().empty_string()
                                                  : OSTREL_TRY(pattern.coerce_to_string(cx));
  // The source is stored before the flags are converted, so a toString run by that conversion
  // already sees the new source.
  self->borrow_mut(cx.mc)->set_source(source);
  const AvmString flag_text = flags.is_undefined() ? cx.common().empty_string()
                                                   : OSTREL_TRY(flags.coerce_to_string(cx));
  self->borrow_mut(cx.mc)->set_flags(RegExpFlags::from_text(flag_text.as_wstr()));
  return Value();
}

Result<Value> get_source(Context&, Value receiver, std::span<const Value>) {
  const auto re = RegExpObject::from(receiver);
  if (!re) return Value();
  return Value(re->borrow()->source());
}

Result<Value> get_global(Context&, Value receiver, std::span<const Value>) {
  return flag(receiver, RegExpFlags::Global);
}
Result<Value> get_ignore_case(Context&, Value receiver, std::span<const Value>) {
  return flag(receiver, RegExpFlags::IgnoreCase);
}
Result<Value> get_multiline(Context&, Value receiver, std::span<const Value>) {
  return flag(receiver, RegExpFlags::Multiline);
}
Result<Value> get_dotall(Context&, Value receiver, std::span<const Value>) {
  return flag(receiver, RegExpFlags::Dotall);
}
Result<Value> get_extended(Context&, Value receiver, std::span<const Value>) {
  return flag(receiver, RegExpFlags::Extended);
}

Result<Value> get_last_index(Context&, Value receiver, std::span<const Value>) {
  const auto re = RegExpObject::from(receiver);
  if (!re) return Value();
  return regexp::index_value(re->borrow()->last_index());
}

Result<Value> set_last_index(Context& cx, Value receiver, std::span<const Value> args) {
  const auto re = RegExpObject::from(receiver);
  if (!re) return Value();
  // A negative int is widened with its sign: past the end of every string.
  const std::int32_t i = arg(args, 0).is_integer() ? arg(args, 0).as_integer() : arg(args, 0).expect_i32();
  // Widening goes through int64 to keep the sign: -1 is stored as 18446744073709551615.
  re->borrow_mut(cx.mc)->set_last_index(static_cast<std::uint64_t>(static_cast<std::int64_t>(i)));
  return Value();
}

Result<Value> exec(Context& cx, Value receiver, std::span<const Value> args) {
  const auto re = RegExpObject::from(receiver);
  if (!re) return Value();
  const AvmString subject = subject_of(cx, args);
  const auto found = OSTREL_TRY(search(cx, *re, subject));
  if (!found) return Value::null();
  // Item 0 is the whole match and item n is group n. A group that took no part gives undefined,
  // which keeps the later groups at their own numbers.
  std::vector<Value> items;
  items.reserve(1 + found->captures.size());
  items.push_back(Value(regexp::text_of(cx, subject, found->range)));
  for (const auto& group : found->captures)
    items.push_back(group ? Value(regexp::text_of(cx, subject, *group)) : Value());
  const ArrayObject array = ArrayObject::from_storage(cx, ArrayStorage(std::move(items)));
  // The names are copied so that the borrow is over before strings are made and properties are
  // set.
  const std::vector<std::optional<std::string>> names = [&] {
    auto r = re->borrow();
    const auto n = r->group_names();
    return std::vector<std::optional<std::string>>(n.begin(), n.end());
  }();
  // names[g] and captures[g] describe the same group, so the loop stops at the shorter of the two
  // lists.
  for (std::size_t g = 0; g < names.size() && g < found->captures.size(); ++g) {
    if (!names[g]) continue;
    const AvmString name = cx.interner.intern_wstr(cx.mc, AvmString::new_utf8(cx.mc, *names[g]).as_wstr());
    const auto& group = found->captures[g];
    // A named group that took no part reads as the empty string here, although its numbered item
    // is undefined.
    ScriptObject::set_dynamic_property(
        cx.mc, array, name, Value(group ? regexp::text_of(cx, subject, *group) : cx.common().empty_string()));
  }
  // The index is stored as a Number whatever its size, unlike the positions that pass through
  // index_value.
  ScriptObject::set_dynamic_property(cx.mc, array, cx.common().str_index(),
                                     Value(static_cast<double>(found->range.start)));
  ScriptObject::set_dynamic_property(cx.mc, array, cx.common().str_input(), Value(subject));
  return Value(Object(array));
}

Result<Value> test(Context& cx, Value receiver, std::span<const Value> args) {
  const auto re = RegExpObject::from(receiver);
  if (!re) return Value();
  // Because this is the same search as exec's, a successful test with the global flag also moves
  // lastIndex.
  const auto found = OSTREL_TRY(search(cx, *re, subject_of(cx, args)));
  return Value(found.has_value());
}

}  // namespace globals::reg_exp

}  // namespace kestrune::avm2
