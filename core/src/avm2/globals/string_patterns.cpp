// The String methods that take a pattern (a RegExp or a text): replace,
// search, split and match, and the RegExp-driven loops behind them. The loops
// borrow the RegExp only inside each search, so a replacement function may use
// it, and poll the script time limit between matches.
#include <limits>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/regexp.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/globals/string_split.hpp"
#include "wstr/ops.hpp"
#include "wstr/utils.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals::string {

namespace {

// Runs String patterns along two routes: a RegExp goes through repeated regexp::exec calls, while
// replace and split treat other patterns as plain text. search and match instead turn such a
// pattern into a RegExp first. The loops carry their own position from one match to the next and
// pass it to each search. search and match also set lastIndex to 0 beforehand and must put it into
// its final state before they report an error. Replaced text grows through string_build::append,
// so the length and memory limits hold for every piece it adds.
Result<AvmString> receiver_text(Context& cx, const Value& receiver) {
  if (receiver.is_string()) return receiver.as_string();
  return receiver.coerce_to_string(cx);
}

// Gives a view of the units for appending; regexp::text_of is the counterpart that makes a string
// value.
wstr::WStr units_of(AvmString s, UnitRange r) { return s.as_wstr().slice(r.start, r.end); }

Value new_array(Context& cx, std::vector<Value> items) {
  return Value(Object(ArrayObject::from_storage(cx, ArrayStorage(std::move(items)))));
}

// The RegExp of search and match: the pattern itself, or one made from its text.
Result<std::optional<RegExpObject>> pattern_regexp(Context& cx, const Value& pattern) {
  if (const auto re = RegExpObject::from(pattern)) return re;
  // The pattern is converted before construction, so the RegExp constructor receives a String even
  // when the pattern was undefined or null.
  const Value text(OSTREL_TRY(pattern.coerce_to_string(cx)));
  const Value made = OSTREL_TRY(RegExpObject::construct(cx, std::span<const Value>(&text, 1)));
  return RegExpObject::from(made);
}

// ----- replacement -----

// The expansion of a replacement text with "$" sequences for one match.
Result<void> expand(Context& cx, wstr::WString& out, AvmString subject, const RegExpMatch& m, wstr::WStr replacement) {
  std::vector<char32_t> cps;
  string_split::each_code_point(replacement, [&](std::uint32_t s, std::uint32_t e) {
    const std::uint16_t u = replacement.unit(s);
    // A replacement is read only up to its first unpaired surrogate.
    if (e - s == 1 && (wstr::utils::is_high_surrogate(u) || wstr::utils::is_low_surrogate(u))) return false;
    // A surrogate pair is joined into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600.
    cps.push_back(e - s == 2 ? 0x10000 + ((char32_t(u) - 0xD800) << 10) + (replacement.unit(s + 1) - 0xDC00) : u);
    return true;
  });
  const std::size_t groups = m.captures.size();
  const auto group = [&](std::size_t n) -> Result<void> {
    // Group n sits at captures[n - 1], so callers must check 1 <= n <= groups first. A group that
    // took no part adds nothing.
    if (const auto& g = m.captures[n - 1]) return string_build::append(cx, out, units_of(subject, *g));
    return {};
  };
  const auto is_digit = [](char32_t c) { return c >= '0' && c <= '9'; };
  const wstr::WStr s = subject.as_wstr();
  std::size_t i = 0;
  while (i < cps.size()) {
    const char32_t c = cps[i];
    // A "$" that is the last code point has nothing to select and is copied as text.
    if (c != '$' || i + 1 == cps.size()) {
      // One code point can take two units, so room for both is required before it is added.
      if (out.len() >= wstr::WStr::MAX_LEN - 1) return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
      out.push_char(c);
      ++i;
      continue;
    }
    const char32_t d = cps[i + 1];
    i += 2;
    if (d == '$') {
      out.push_unit('$');
    } else if (d == '&') {
      OSTREL_TRY(string_build::append(cx, out, units_of(subject, m.range)));
    } else if (d == '`') {
      OSTREL_TRY(string_build::append(cx, out, s.slice_to(m.range.start)));
    } else if (d == '\'') {
      OSTREL_TRY(string_build::append(cx, out, s.slice_from(m.range.end)));
    } else if (is_digit(d)) {
      const std::size_t first = d - '0';
      const bool has_second = i < cps.size() && is_digit(cps[i]);
      const std::size_t two = has_second ? first * 10 + (cps[i] - '0') : 0;
      // Two digits are preferred when such a group exists. With 12 groups "$12" is group 12; with
      // 3 groups it is group 1, and i stays on the "2", which is then copied as text.
      if (has_second && first >= 1 && two <= groups) {
        OSTREL_TRY(group(two));
        ++i;
      } else if (first >= 1 && first <= groups) {
        OSTREL_TRY(group(first));
      } else if (first == 0 && has_second && two >= 1 && two <= groups) {
        // "$0n": group n, once.
        OSTREL_TRY(group(two));
        ++i;
      } else {
        // No such group: "$" and the digit stay as text, and a second digit is read on the next
        // round.
        out.push_unit('$');
        out.push_unit(static_cast<std::uint16_t>(d));
      }
    } else {
      // "$" before any other code point stays; the code point is read next.
      out.push_unit('$');
      // i already stands past both code points, so it steps back one. For "$a" the "$" is written
      // here and "a" is handled in the next round.
      --i;
    }
  }
  return {};
}

// The text a function replacement gives for one match.
Result<AvmString> call_replacer(Context& cx, const Value& function, AvmString subject, const RegExpMatch& m) {
  std::vector<Value> call_args;
  call_args.reserve(m.captures.size() + 3);
  // The function receives the match, then each group, the match's index and the whole subject. A
  // group that took no part is passed as the empty string, not undefined.
  call_args.push_back(Value(regexp::text_of(cx, subject, m.range)));
  for (const auto& g : m.captures)
    call_args.push_back(Value(g ? regexp::text_of(cx, subject, *g) : cx.common().empty_string()));
  call_args.push_back(regexp::index_value(m.range.start));
  call_args.push_back(Value(subject));
  const Value result = OSTREL_TRY(function.call(Value::null(), call_args, cx));
  return result.coerce_to_string(cx);
}

// The shared loop: each match replaced by what `insert` appends.
template <class Insert>
Result<Value> replace_loop(Context& cx, RegExpObject re, AvmString subject, Insert insert) {
  // Read once, so a replacement function that changes the RegExp cannot turn this loop from single
  // to global or back.
  const bool global = re.borrow()->flags().has(RegExpFlags::Global);
  std::optional<RegExpMatch> m = OSTREL_TRY(regexp::exec(cx, re, subject, 0));
  if (!m) return Value(subject);
  const wstr::WStr s = subject.as_wstr();
  wstr::WString out = wstr::WString::with_capacity(s.len(), s.is_wide());
  std::uint32_t last = 0;
  while (m) {
    // Copies the text between the previous match and this one; last marks how much of the subject
    // is already dealt with.
    OSTREL_TRY(string_build::append(cx, out, s.slice(last, m->range.start)));
    OSTREL_TRY(insert(out, *m));
    last = m->range.end;
    if (m->range.start == m->range.end) {
      // An empty match moves on by one unit, copied; at the end it stops.
      if (m->range.end == s.len()) break;
      OSTREL_TRY(string_build::append(cx, out, s.slice(last, last + 1)));
      last += 1;
    }
    if (!global) break;
    OSTREL_TRY(string_build::poll_time_limit(cx));
    m = OSTREL_TRY(regexp::exec(cx, re, subject, last));
  }
  // Whatever follows the last match is copied; after a non-global replace this is the whole rest
  // of the subject.
  OSTREL_TRY(string_build::append(cx, out, s.slice_from(last)));
  return Value(AvmString::from_wstring(cx.mc, std::move(out)));
}

Result<Value> replace_with_function(Context& cx, RegExpObject re, AvmString subject, const Value& function) {
  return replace_loop(cx, re, subject, [&](wstr::WString& out, const RegExpMatch& m) -> Result<void> {
    // The function has finished and its result is text before out is touched, so a failure in it
    // adds nothing for this match.
    const AvmString text = OSTREL_TRY(call_replacer(cx, function, subject, m));
    return string_build::append(cx, out, text.as_wstr());
  });
}

Result<Value> replace_with_string(Context& cx, RegExpObject re, AvmString subject, AvmString replacement) {
  const wstr::WStr r = replacement.as_wstr();
  // Without a "$" there is nothing to expand, so the code point pass is skipped for every match.
  const bool plain = !r.contains(std::uint8_t{'$'});
  return replace_loop(cx, re, subject, [&](wstr::WString& out, const RegExpMatch& m) -> Result<void> {
    if (plain) return string_build::append(cx, out, r);
    return expand(cx, out, subject, m, r);
  });
}

// ----- split -----

Result<Value> split_by_regexp(Context& cx, RegExpObject re, AvmString subject, std::uint32_t limit) {
  // An empty source splits between code points, so a surrogate pair stays in one piece.
  if (re.borrow()->source().is_empty()) return new_array(cx, string_split::by_code_point(cx, subject, limit));
  std::vector<Value> pieces;
  std::uint32_t pos = 0;
  std::optional<RegExpMatch> m = OSTREL_TRY(regexp::exec(cx, re, subject, 0));
  const auto add = [&](Value v) {
    pieces.push_back(v);
    // Reports a full list, and each caller then returns at once. This relies on a limit of at
    // least 1, which split ensures.
    return pieces.size() >= limit;
  };
  while (m) {
    if (m->range.end == pos) break;  // an empty match never splits
    if (add(Value(regexp::text_of(cx, subject, {pos, m->range.start})))) return new_array(cx, std::move(pieces));
    // Groups that matched are added between the pieces and count towards the limit: "a1b" split by
    // /(\d)/ gives "a", "1", "b".
    for (const auto& g : m->captures)
      if (g && add(Value(regexp::text_of(cx, subject, *g)))) return new_array(cx, std::move(pieces));
    pos = m->range.end;
    OSTREL_TRY(string_build::poll_time_limit(cx));
    m = OSTREL_TRY(regexp::exec(cx, re, subject, pos));
  }
  // No limit check is needed: had the list been full, the loop would already have returned. A
  // separator at the very end leaves an empty last piece.
  pieces.push_back(Value(regexp::text_of(cx, subject, {pos, subject.len()})));
  return new_array(cx, std::move(pieces));
}

Value split_by_text(Context& cx, AvmString subject, AvmString separator, std::uint32_t limit) {
  if (separator.is_empty()) {
    if (subject.is_empty()) return new_array(cx, {Value(cx.common().empty_string())});
    return new_array(cx, string_split::by_code_point(cx, subject, limit));
  }
  return new_array(cx, string_split::by_separator(cx, subject, separator.as_wstr(), limit));
}

}  // namespace

Result<Value> replace(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString subject = OSTREL_TRY(receiver_text(cx, receiver));
  const Value pattern = arg(args, 0), replacement = arg(args, 1);
  const bool is_function = FunctionObject::from(replacement).has_value();
  if (const auto re = RegExpObject::from(pattern)) {
    if (is_function) return replace_with_function(cx, *re, subject, replacement);
    // The replacement is converted once, before the first search, so its toString runs even if
    // nothing matches. With a text pattern it is converted only after a match is found.
    return replace_with_string(cx, *re, subject, OSTREL_TRY(replacement.coerce_to_string(cx)));
  }
  // A text pattern: its first occurrence, the replacement taken literally.
  const AvmString needle = OSTREL_TRY(pattern.coerce_to_string(cx));
  const wstr::WStr s = subject.as_wstr();
  // An empty pattern matches at 0, which puts the replacement in front: "abc" with "" and "x"
  // gives "xabc".
  const std::optional<std::uint32_t> at = needle.is_empty() ? std::optional<std::uint32_t>(0)
                                                            : s.find(needle.as_wstr());
  if (!at) return Value(subject);
  AvmString inserted = cx.common().empty_string();
  if (is_function) {
    // A text pattern has no groups, so the function gets just the matched text, its index and the
    // subject.
    const Value call_args[] = {Value(needle), regexp::index_value(*at), Value(subject)};
    const Value result = OSTREL_TRY(replacement.call(Value::null(), call_args, cx));
    inserted = OSTREL_TRY(result.coerce_to_string(cx));
  } else {
    inserted = OSTREL_TRY(replacement.coerce_to_string(cx));
  }
  wstr::WString out = wstr::WString::with_capacity(s.len(), s.is_wide());
  OSTREL_TRY(string_build::append(cx, out, s.slice_to(*at)));
  OSTREL_TRY(string_build::append(cx, out, inserted.as_wstr()));
  OSTREL_TRY(string_build::append(cx, out, s.slice_from(*at + needle.len())));
  return Value(AvmString::from_wstring(cx.mc, std::move(out)));
}

Result<Value> search(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString subject = OSTREL_TRY(receiver_text(cx, receiver));
  const auto re = OSTREL_TRY(pattern_regexp(cx, arg(args, 0)));
  if (!re) return Value();
  const std::uint64_t saved = re->borrow()->last_index();
  re->borrow_mut(cx.mc)->set_last_index(0);
  auto found = regexp::exec(cx, *re, subject, 0);
  // The caller's lastIndex is restored before found is unwrapped; the other order would leave it
  // at 0 when the search fails.
  re->borrow_mut(cx.mc)->set_last_index(saved);
  const std::optional<RegExpMatch> m = OSTREL_TRY(std::move(found));
  return m ? regexp::index_value(m->range.start) : Value(-1);
}

Result<Value> split(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString subject = OSTREL_TRY(receiver_text(cx, receiver));
  const Value separator = arg(args, 0);
  const Value limit_value = args.size() > 1 ? args[1] : Value(4294967295.0);
  std::uint32_t limit = std::numeric_limits<std::uint32_t>::max();
  // A negative int wraps to a large limit: -1 becomes 4294967295, which is also the limit used
  // when none is given.
  if (limit_value.is_integer()) limit = static_cast<std::uint32_t>(limit_value.as_integer());
  else if (!limit_value.is_undefined()) limit = OSTREL_TRY(limit_value.coerce_to_u32(cx));
  // Returns before the separator is converted, so its toString does not run, and the split helpers
  // can count on a limit of at least 1.
  if (limit == 0) return new_array(cx, {});
  if (const auto re = RegExpObject::from(separator)) return split_by_regexp(cx, *re, subject, limit);
  return split_by_text(cx, subject, OSTREL_TRY(separator.coerce_to_string(cx)), limit);
}

Result<Value> match_internal(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString subject = OSTREL_TRY(receiver_text(cx, receiver));
  const auto re = OSTREL_TRY(pattern_regexp(cx, arg(args, 0)));
  if (!re) return Value::null();
  const auto [global, saved] = [&] {
    auto r = re->borrow();
    return std::pair{r->flags().has(RegExpFlags::Global), r->last_index()};
  }();
  re->borrow_mut(cx.mc)->set_last_index(0);
  if (global) {
    // Stops at the first match that ends where the previous one did (an
    // empty match at the start ends it at once); leaves lastIndex 0.
    std::vector<Value> matches;
    std::uint32_t start = 0, previous_end = 0;
    Result<void> outcome;
    while (true) {
      auto found = regexp::exec(cx, *re, subject, start);
      if (!found) {
        // The error is kept instead of returned, because lastIndex still has to be reset after the
        // loop.
        outcome = std::unexpected(std::move(found).error());
        break;
      }
      // previous_end starts at 0, so an empty match there ends the loop before anything is added.
      // Otherwise the position always moves on: /\d/g on "a1b2" collects "1" ending at 2, then "2"
      // ending at 4.
      if (!*found || (*found)->range.end == previous_end) break;
      matches.push_back(Value(regexp::text_of(cx, subject, (*found)->range)));
      start = previous_end = (*found)->range.end;
      if (auto polled = string_build::poll_time_limit(cx); !polled) {
        outcome = std::move(polled);
        break;
      }
    }
    re->borrow_mut(cx.mc)->set_last_index(0);
    if (!outcome) return std::unexpected(std::move(outcome).error());
    // Without any match the global form returns an empty array, whereas the form below returns
    // null.
    return new_array(cx, std::move(matches));
  }
  auto found = regexp::exec(cx, *re, subject, 0);
  // As in search, lastIndex is restored first, so a failed search leaves it as the caller had it.
  re->borrow_mut(cx.mc)->set_last_index(saved);
  const std::optional<RegExpMatch> m = OSTREL_TRY(std::move(found));
  if (!m) return Value::null();
  std::vector<Value> items;
  items.push_back(Value(regexp::text_of(cx, subject, m->range)));
  // Groups keep their numbers: one that took no part is undefined, not left out as it is in
  // split_by_regexp.
  for (const auto& g : m->captures) items.push_back(g ? Value(regexp::text_of(cx, subject, *g)) : Value());
  const ArrayObject array = ArrayObject::from_storage(cx, ArrayStorage(std::move(items)));
  ScriptObject::set_dynamic_property(cx.mc, array, cx.common().str_index(), regexp::index_value(m->range.start));
  ScriptObject::set_dynamic_property(cx.mc, array, cx.common().str_input(), Value(subject));
  return Value(Object(array));
}

}  // namespace kestrune::avm2::globals::string
