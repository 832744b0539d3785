// JSON.parse and JSON.stringify.
#include "core/avm2/globals/json.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/avm2/array_iter.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/json/reader.hpp"
#include "core/avm2/json/writer.hpp"
#include "core/avm2/nesting_level.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals::json {

namespace tree = avm2::json;

namespace {

// The ints written as JSON integers; every other number as a float.
constexpr std::int32_t kIntegerLimit = 1 << 28;
// Caps both forms of the space argument: the units taken from a string and the spaces made from a
// number.
constexpr std::uint32_t kMaxIndentUnits = 10;

// Calls a reviver or replacer with the receiver of its own binding.
Result<Value> call_function(Context& cx, FunctionObject f, std::span<const Value> args) {
  const BoundMethod& bound = f->bound();
  return avm2::function::exec(cx, bound, avm2::function::receiver_for(bound, Value::null()), args, Object(f));
}

Value index_value(std::uint64_t i) { return array::index_value(i); }

// ----- reading -----

Result<Value> revived(Context& cx, std::optional<Object> reviver, Value key, Value value) {
  if (!reviver) return value;
  const Value call_args[] = {key, value};
  // The dereference relies on the reviver being a function object; parse passes one on only after
  // checking that.
  return call_function(cx, *FunctionObject::from(*reviver), call_args);
}

Value number_value(double d) {
  // The range test comes before the cast, which is undefined for a double outside int32. So 3.0
  // becomes the int 3, while 3.5 and 2147483648 stay Numbers.
  if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0) return Value(static_cast<std::int32_t>(d));
  return Value(d);
}

AvmString key_string(Context& cx, const std::string& key) {
  // Interning lets the many objects of a document that repeat a key share one string.
  return cx.interner.intern_wstr(cx.mc, wstr::from_utf8(key));
}

// ----- writing -----

// One stringify call: the writer, the replacer and the objects being written.
struct WriterState {
  tree::Writer* out;
  // At most one of replacer and property_list is set, since both are taken from the same argument,
  // which is either a function or an array.
  std::optional<FunctionObject> replacer;
  std::optional<ArrayObject> property_list;
  // The objects entered but not yet finished, outermost first; write_value searches it to detect
  // cycles.
  std::vector<Object> stack;
  AvmString to_json;
};

Error out_of_memory(Context& cx) { return error::make_error(cx, ErrorId::OutOfMemory); }

// toJSON (with the key) for an object that has one, then the replacer. The
// key is made only when one of them needs it (element indices are mostly
// never needed as strings).
template <class Key>
Result<Value> prepared(Context& cx, WriterState& state, Key&& key_of, Value v) {
  if (v.is_object() && OSTREL_TRY(v.has_public_property(state.to_json, cx))) {
    const Value key_arg[] = {Value(key_of())};
    v = OSTREL_TRY(v.call_public_method(state.to_json, key_arg, cx));
  }
  // The replacer sees what toJSON returned, not the original value. When both apply, key_of runs
  // twice, so it must give the same key each time.
  if (state.replacer) {
    const Value call_args[] = {Value(key_of()), v};
    v = OSTREL_TRY(call_function(cx, *state.replacer, call_args));
  }
  return v;
}

Result<Value> prepared(Context& cx, WriterState& state, AvmString key, Value v) {
  return prepared(
      cx, state, [key] { return key; }, v);
}

AvmString decimal(Context& cx, std::uint64_t i) { return cx.intern(std::to_string(i)); }

// Applies to object members only. In an array such a value is written as null instead, so that the
// elements after it keep their index.
bool is_left_out(const Value& v) { return v.is_undefined() || v.is_kind(ObjectKind::FunctionObject); }

Result<void> write_value(Context& cx, WriterState& state, tree::Writer& out, Value v);

// Goes through the public length property, so one helper serves arrays, vectors and the property
// list.
Result<std::uint32_t> length_of(Context& cx, Object o) {
  const Value length = OSTREL_TRY(Value(o).get_property(cx.public_name(cx.common().str_length()), cx));
  if (length.is_integer()) return static_cast<std::uint32_t>(length.as_integer());
  return length.coerce_to_u32(cx);
}

// A member list written in the order of a property list; a name written
// again keeps its first place and takes its new text.
Result<void> write_listed_members(Context& cx, WriterState& state, tree::Writer& out, Object o) {
  const ArrayObject list = *state.property_list;
  const std::uint32_t length = OSTREL_TRY(length_of(cx, Object(list)));
  std::vector<std::pair<AvmString, wstr::WString>> members;
  ArrayIter iter(Object(list), 0, length);
  for (;;) {
    auto step = OSTREL_TRY(iter.next(cx));
    if (!step) break;
    const AvmString k = OSTREL_TRY(step->second.coerce_to_string(cx));
    Value v = OSTREL_TRY(Value(o).get_property(cx.public_name(k), cx));
    v = OSTREL_TRY(prepared(cx, state, k, v));
    // A repeated name that is left out this time does not remove the text an earlier pass stored
    // for it.
    if (is_left_out(v)) continue;
    tree::Writer text = out.fragment();
    OSTREL_TRY(write_value(cx, state, text, v));
    // For the list ["a", "b", "a"] the second "a" finds the first entry and replaces its text, so
    // the output has a, then b. This is why the members are collected first and written after the
    // loop.
    auto same = std::find_if(members.begin(), members.end(),
                             [&](const auto& m) { return m.first.as_wstr() == k.as_wstr(); });
    if (same != members.end()) {
      out.release(same->second);
      same->second = text.take();
    } else {
      members.emplace_back(k, text.take());
    }
  }
  out.begin_object();
  for (auto& [k, text] : members) {
    out.key(k.as_wstr());
    out.raw(std::move(text));
  }
  out.end_object();
  return {};
}

Result<void> write_member(Context& cx, WriterState& state, tree::Writer& out, AvmString k, Value v) {
  v = OSTREL_TRY(prepared(cx, state, k, v));
  // Has to be decided before the key goes out, because a written key must be followed by a value.
  if (is_left_out(v)) return {};
  out.key(k.as_wstr());
  return write_value(cx, state, out, v);
}

// Declared public variables and getters, then the enumerable dynamic
// properties as for-in visits them.
Result<void> write_members(Context& cx, WriterState& state, tree::Writer& out, Object o) {
  if (state.property_list) return write_listed_members(cx, state, out, o);
  out.begin_object();
  for (const auto& [k, v] : OSTREL_TRY(ScriptObject::public_trait_values(cx, o)))
    OSTREL_TRY(write_member(cx, state, out, k, v));
  // Index 0 is both the starting point and the end signal, so the loop stops when the next index
  // comes back as 0.
  for (std::uint32_t index = OSTREL_TRY(tobject::get_next_enumerant(cx, o, 0)); index != 0;
       index = OSTREL_TRY(tobject::get_next_enumerant(cx, o, index))) {
    // An object can hold very many dynamic properties, so the time limit is polled once for each
    // of them.
    OSTREL_TRY(array::poll_time_limit(cx));
    const Value name = OSTREL_TRY(tobject::get_enumerant_name(cx, o, index));
    if (name.is_null()) break;
    const AvmString k = OSTREL_TRY(name.coerce_to_string(cx));
    const Value v = OSTREL_TRY(tobject::get_enumerant_value(cx, o, index));
    OSTREL_TRY(write_member(cx, state, out, k, v));
  }
  out.end_object();
  return {};
}

Result<void> write_elements(Context& cx, WriterState& state, tree::Writer& out, Object o) {
  const std::uint32_t length = OSTREL_TRY(length_of(cx, o));
  out.begin_array();
  ArrayIter iter(o, 0, length);
  for (;;) {
    // Checked before the next element is fetched, so a huge sparse array stops once the output is
    // too long, and no further toJSON or replacer call is made for it.
    if (out.overflowed()) return std::unexpected(out_of_memory(cx));
    auto step = OSTREL_TRY(iter.next(cx));
    if (!step) break;
    const std::uint64_t index = step->first;
    const Value v = OSTREL_TRY(prepared(
        cx, state, [&] { return decimal(cx, index); }, step->second));
    OSTREL_TRY(write_value(cx, state, out, v));
  }
  out.end_array();
  return {};
}

Result<void> write_number(tree::Writer& out, double d) {
  // NaN and the infinities have no JSON form and become null. Whole numbers from -2^28 up to but
  // not including 2^28 are written as integers: 5.0 is, but 268435456.0 is not. Negative zero is
  // kept out of that branch because the integer cast would lose its sign.
  if (!std::isfinite(d)) {
    out.null();
  } else if (std::trunc(d) == d && d >= -kIntegerLimit && d < kIntegerLimit && !(d == 0 && std::signbit(d))) {
    out.integer(static_cast<std::int64_t>(d));
  } else {
    out.number(d);
  }
  return {};
}

// Expects a value that has already been through prepared; the member and element writers see to
// that for nested values, and stringify_within for the root.
Result<void> write_value(Context& cx, WriterState& state, tree::Writer& out, Value v) {
  if (out.overflowed()) return std::unexpected(out_of_memory(cx));
  if (v.is_integer()) {
    const std::int32_t i = v.as_integer();
    if (i >= -kIntegerLimit && i < kIntegerLimit) out.integer(i);
    else out.number(i);
  } else if (v.is_number()) {
    OSTREL_TRY(write_number(out, v.as_number()));
  } else if (v.is_null_or_undefined()) {
    out.null();
  } else if (v.is_bool()) {
    out.boolean(v.as_bool());
  } else if (v.is_string()) {
    out.string(v.as_string().as_wstr());
  } else {
    const Object o = v.as_object();
    // Only the enclosing objects are compared, by identity. An object that appears twice side by
    // side is therefore written twice, while one that contains itself, directly or through others,
    // is an error.
    for (const Object& entered : state.stack)
      if (entered.ptr() == o.ptr()) return std::unexpected(error::make_error(cx, ErrorId::JsonCyclicStructure));
    // Held until this object is written, so nesting that is deep but not cyclic is also bounded: a
    // refused level returns its error before the recursion goes on.
    NestingLevel level = OSTREL_TRY(NestingLevel::enter(cx));
    state.stack.push_back(o);
    // The result is caught in a lambda so that the pop below also runs when writing fails; an
    // early return from here would leave the object on the stack.
    Result<void> written = [&]() -> Result<void> {
      // Reached by a function that is the root value or an array element, since object members
      // drop functions beforehand.
      if (v.is_kind(ObjectKind::FunctionObject)) {
        out.null();
        return {};
      }
      if (v.is_kind(ObjectKind::ArrayObject) || v.is_kind(ObjectKind::VectorObject))
        return write_elements(cx, state, out, o);
      return write_members(cx, state, out, o);
    }();
    state.stack.pop_back();
    OSTREL_TRY(std::move(written));
  }
  // The value just written may itself have crossed the limit, and for the root no later check
  // follows.
  if (out.overflowed()) return std::unexpected(out_of_memory(cx));
  return {};
}

// The indent of a space argument: a string's first ten units, or 0 to 10
// spaces from a number; anything else gives the compact form.
wstr::WString indent_of(const Value& space) {
  wstr::WString indent;
  if (space.is_string()) {
    const wstr::WStr s = space.as_string().as_wstr();
    const wstr::WStr head = s.slice_to(std::min(s.len(), kMaxIndentUnits));
    for (std::uint32_t i = 0; i < head.len(); ++i) {
      const std::uint16_t u = head[i];
      const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
      // A surrogate pair is copied whole, and a lone half becomes U+FFFD. The cut at ten units can
      // itself create one: nine plain units followed by a pair leave only the high half in tenth
      // place.
      if (high && i + 1 < head.len() && head[i + 1] >= 0xDC00 && head[i + 1] <= 0xDFFF) {
        indent.push_unit(u);
        indent.push_unit(head[++i]);
      } else {
        indent.push_unit(high || low ? 0xFFFD : u);
      }
    }
  } else if (space.is_numeric()) {
    const double n = space.is_integer() ? space.as_integer() : space.as_number();
    // NaN is handled first, since clamping would not remove it and its cast to int is undefined.
    // Otherwise 3.9 gives 3 spaces, -2 gives none and 25 gives 10.
    const double clamped = std::isnan(n) ? 0 : std::clamp(std::trunc(n), 0.0, static_cast<double>(kMaxIndentUnits));
    for (int i = 0; i < static_cast<int>(clamped); ++i) indent.push_byte(' ');
  }
  return indent;
}

}  // namespace

// Builds depth first and revives each child before its container, but leaves the value itself to
// the caller. For {"a":[1]} the reviver sees key 0 with 1, then "a" with the array, and finally
// the empty key with the whole object, that last call coming from parse.
Result<Value> deserialize_value(Context& cx, const tree::JsonValue& value, std::optional<Object> reviver) {
  return std::visit(
      [&](const auto& x) -> Result<Value> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, tree::JsonNull>) {
          return Value::null();
        } else if constexpr (std::is_same_v<T, bool>) {
          return Value(x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return Value(AvmString::new_utf8(cx.mc, x));
        } else if constexpr (std::is_same_v<T, tree::JsonArray>) {
          ArrayStorage elements;
          for (std::size_t i = 0; i < x.size(); ++i) {
            const Value element = OSTREL_TRY(deserialize_value(cx, x[i], reviver));
            // An undefined result is still pushed, so the following elements keep their index.
            elements.push(OSTREL_TRY(revived(cx, reviver, index_value(i), element)));
          }
          return Value(Object(ArrayObject::from_storage(cx, std::move(elements))));
        } else if constexpr (std::is_same_v<T, tree::JsonObject>) {
          const Object o = ScriptObject::new_object(cx);
          for (const auto& [k, member] : x) {
            const AvmString key = key_string(cx, k);
            const Value built = OSTREL_TRY(deserialize_value(cx, member, reviver));
            const Value v = OSTREL_TRY(revived(cx, reviver, Value(key), built));
            // A reviver that returns undefined removes the member; deleting, rather than skipping
            // the store, also clears a value set earlier under the same key.
            if (v.is_undefined()) ScriptObject::delete_dynamic_property(cx.mc, o, key);
            else ScriptObject::set_dynamic_property(cx.mc, o, key, v);
          }
          return Value(o);
        } else {
          return number_value(*value.as_double());
        }
      },
      value.v);
}

Result<Value> parse(Context& cx, Value, std::span<const Value> args) {
  const Value text = arg(args, 0);
  if (!text.is_string()) return std::unexpected(error::make_error(cx, ErrorId::JsonInvalidInput));
  const wstr::Utf8Text utf8 = text.as_string().as_wstr().to_utf8_lossy();
  auto document = tree::read(utf8.view());
  if (!document) return std::unexpected(error::make_error(cx, ErrorId::JsonInvalidInput));
  const Value reviver_arg = arg(args, 1);
  std::optional<Object> reviver;
  // A second argument that is not a function is ignored without an error, unlike the replacer of
  // stringify.
  if (FunctionObject::from(reviver_arg)) reviver = reviver_arg.as_object();
  const Value root = OSTREL_TRY(deserialize_value(cx, *document, reviver));
  return revived(cx, reviver, Value(cx.common().empty_string()), root);
}

Result<Value> stringify(Context& cx, Value, std::span<const Value> args) {
  return stringify_within(cx, args, wstr::WStr::MAX_LEN);
}

// Takes the output limit as a parameter; stringify passes the longest length a string can have.
Result<Value> stringify_within(Context& cx, std::span<const Value> args, std::uint64_t max_units) {
  const Value replacer = arg(args, 1);
  WriterState state{.out = nullptr,
                    .replacer = FunctionObject::from(replacer),
                    .property_list = ArrayObject::from(replacer),
                    .stack = {},
                    .to_json = cx.common().str_toJSON()};
  // Only null stands for no replacer. Any other value that is neither a function nor an array is
  // an error, undefined included.
  if (!replacer.is_null() && !state.replacer && !state.property_list)
    return std::unexpected(error::make_error(cx, ErrorId::JsonBadReplacer));
  const wstr::WString indent = indent_of(arg(args, 2));
  tree::WriterBudget budget{.limit = max_units};
  tree::Writer out(indent, budget);
  state.out = &out;
  // The root goes through toJSON and the replacer under an empty key. It is not tested for being
  // left out, so an undefined result is written as null.
  const Value v = OSTREL_TRY(prepared(cx, state, cx.common().empty_string(), arg(args, 0)));
  OSTREL_TRY(write_value(cx, state, out, v));
  return Value(AvmString::from_wstring(cx.mc, out.take()));
}

}  // namespace kestrune::avm2::globals::json
