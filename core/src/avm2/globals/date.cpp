/*
 * Implements the natives of the ActionScript Date class over an optional DateTime held by each
 * DateObject, where none is an invalid date and reads as NaN or as the invalid-date text. Getters,
 * setters and string forms are generated by macros and end in read_field, set_fields and form_of,
 * which work with the clock's local offset or with 0 for UTC. Setter and constructor arguments
 * arrive packed in one array; they are unpacked first, then converted in order into field changes,
 * and only then applied to a base date, because a conversion can run script.
 */
#include "core/avm2/globals/date.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/date/format.hpp"
#include "core/avm2/date/parse.hpp"

namespace kestrune::avm2 {

namespace cal = avm2::date;

Result<avm2::Object> DateObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return avm2::Object(DateObject(ScriptObject::instance_record<DateObjectData>(cx.mc, class_object)));
}

// The prototype is itself a Date record, chained to the prototype of Object, so the Object class
// has to be registered before this runs.
DateObject DateObject::for_prototype(Context& cx, ClassObject date_class) {
  const std::optional<avm2::Object> object_prototype = cx.avm2.classes().object->class_prototype();
  return DateObject(
      cx.mc.make<DateObjectData>(date_class->inner_class(), date_class->instance_vtable(), object_prototype));
}

namespace date {

namespace {
// Without a player the time limit's clock stands in, and it must be set, as it is dereferenced
// unchecked.
const base::Clock& clock_of(Context& cx) { return cx.player ? cx.player->clock() : *cx.avm2.time_limit.clock; }
}  // namespace

// Gives the offset in seconds that the clock reports at the call, not one looked up for a given
// date. The clamp keeps the narrowing to 32 bits from wrapping.
std::int32_t current_local_offset(Context& cx) {
  const std::int64_t seconds = clock_of(cx).local_offset().count();
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// A signed 64-bit count of nanoseconds reaches about 292 years to either side of the clock's
// epoch.
std::int64_t current_utc_nanos(Context& cx) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_of(cx).wall_now().time_since_epoch()).count();
}

}  // namespace date

namespace globals::date {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Zone : std::uint8_t { Local, Utc };
enum class Reading : std::uint8_t { Year, Month, Day, Weekday, Hours, Minutes, Seconds, Milliseconds };

double field_of(const cal::Fields& f, Reading r) {
  switch (r) {
    case Reading::Year: return static_cast<double>(f.year);
    case Reading::Month: return f.month;
    case Reading::Day: return f.day;
    case Reading::Weekday: return f.weekday;
    case Reading::Hours: return f.hours;
    case Reading::Minutes: return f.minutes;
    case Reading::Seconds: return f.seconds;
    case Reading::Milliseconds: return f.milliseconds;
  }
  return kNaN;
}

// The receiver of a Date native. The class methods are bound to their
// instance and the prototype functions coerce their receiver first, so
// anything else is a broken invariant.
DateObject self_of(Value receiver) {
  const auto self = DateObject::from(receiver);
  if (!self) base::fatal("A Date native runs on a Date");
  return *self;
}

// An offset of 0 makes the local calculation a UTC one, so both kinds of native share one path.
std::int32_t offset_for(Context& cx, Zone zone) { return zone == Zone::Local ? cal::current_local_offset(cx) : 0; }

Value time_value_of(const std::optional<cal::DateTime>& d) { return Value(d ? d->time_value() : kNaN); }

// The leading values of the `arguments` array the ActionScript wrappers
// pass (every index holds a value), and how many it holds in all.
struct ArgumentValues {
  // At most kFieldCount values are kept, while total still counts the rest, which lets init tell
  // one argument from several.
  std::array<Value, cal::kFieldCount> values{};
  std::size_t used = 0;
  std::uint64_t total = 0;
};

// The caller must keep max within kFieldCount, the size of the array filled here. Five arguments
// with a max of 2 give used 2 and total 5. The values are copied out so that the storage is no
// longer borrowed when their conversion runs script.
ArgumentValues leading_values(std::span<const Value> args, std::size_t max) {
  ArgumentValues out;
  const auto array = args.empty() ? std::nullopt : ArrayObject::from(args[0]);
  if (!array) return out;
  const auto storage = (*array)->storage().borrow();
  out.total = storage->length();
  out.used = static_cast<std::size_t>(std::min<std::uint64_t>(out.total, max));
  for (std::size_t i = 0; i < out.used; ++i) out.values[i] = storage->get(i).value_or(Value());
  return out;
}

// Converts the values in order into consecutive fields from `first`; the
// first failure is returned and the rest are not converted.
Result<void> convert_into(Context& cx, const ArgumentValues& in, cal::Field first, cal::DateFieldChanges& changes) {
  // Value i goes to the field i places after first, so the caller must see that first plus the
  // count stays within the fields. Fields past the last value are left unset.
  for (std::size_t i = 0; i < in.used; ++i) {
    const double n = OSTREL_TRY(in.values[i].coerce_to_number(cx));
    changes.fields[static_cast<std::size_t>(first) + i] = n;
  }
  return {};
}

// Two-digit years name the twentieth century.
void widen_short_year(cal::DateFieldChanges& changes) {
  // 99 becomes 1999 and 100 stays. Negative years are below 100 too, so -1 becomes 1899, while NaN
  // fails the test and is left alone.
  if (auto& year = changes[cal::Field::Year]; year && *year < 100) *year += 1900;
}

Result<Value> read_field(Context& cx, Value receiver, Reading reading, Zone zone) {
  const auto d = self_of(receiver).date_time();
  if (!d) return Value(kNaN);
  return Value(field_of(d->fields(offset_for(cx, zone)), reading));
}

// Runs in a fixed order: give a full-year setter its start, convert the arguments, read the date
// again, then store. A failed conversion returns before the final store.
Result<Value> set_fields(Context& cx, Value receiver, std::span<const Value> args, Zone zone, cal::Field first,
                         std::size_t count) {
  const DateObject self = self_of(receiver);
  // Taken once, so the start date and the final calculation agree even if the clock's offset
  // changes during a conversion.
  const std::int32_t offset = offset_for(cx, zone);
  // The full-year setters give an invalid date a start to work from, even
  // when a conversion then fails.
  if (first == cal::Field::Year && !self.date_time())
    self.set_date_time(cx.mc, cal::DateTime::start_of_year(0, offset));
  cal::DateFieldChanges changes;
  OSTREL_TRY(convert_into(cx, leading_values(args, count), first, changes));
  // Read after the conversions: their valueOf may have changed the date.
  const auto base = self.date_time();
  // The other setters leave an invalid date invalid, but only after their arguments were
  // converted, so script side effects still happen.
  if (!base) return Value(kNaN);
  const auto result = cal::set_local_fields(changes, *base, offset);
  // The result may be none, and that is stored as well: changes that lead to no valid date make
  // the object invalid.
  self.set_date_time(cx.mc, result);
  return time_value_of(result);
}

Result<Value> form_of(Context& cx, Value receiver, cal::Form form) {
  const auto d = self_of(receiver).date_time();
  if (!d) return Value(cx.common().str_Invalid_Date());
  // The form's pattern says whether it shows local time; the others are formatted with offset 0.
  const std::int32_t offset = cal::form_pattern(form).local ? cal::current_local_offset(cx) : 0;
  return Value(AvmString::new_utf8(cx.mc, cal::format(form, *d, offset)));
}

}  // namespace

#define OSTREL_DATE_GETTER(name, reading, zone)                             \
  Result<Value> name(Context& cx, Value receiver, std::span<const Value>) { \
    return read_field(cx, receiver, Reading::reading, Zone::zone);          \
  }
// Each entry of the list expands to one native, so a new getter needs an entry there and no body
// here. The setter and form lists below work the same way.
OSTREL_DATE_GETTERS(OSTREL_DATE_GETTER)
#undef OSTREL_DATE_GETTER

#define OSTREL_DATE_SETTER(name, zone, first, count)                             \
  Result<Value> name(Context& cx, Value receiver, std::span<const Value> args) { \
    return set_fields(cx, receiver, args, Zone::zone, cal::Field::first, count); \
  }
OSTREL_DATE_SETTERS(OSTREL_DATE_SETTER)
#undef OSTREL_DATE_SETTER

#define OSTREL_DATE_FORM(name, form)                                        \
  Result<Value> name(Context& cx, Value receiver, std::span<const Value>) { \
    return form_of(cx, receiver, cal::Form::form);                          \
  }
OSTREL_DATE_FORMS(OSTREL_DATE_FORM)
#undef OSTREL_DATE_FORM

Result<Value> call_handler(Context& cx, Value, std::span<const Value>) {
  // Whatever the arguments: a new date of the current time, not a string.
  return ClassObject::construct(cx, cx.avm2.classes().date, {});
}

Result<Value> init_custom_prototype(Context& cx, Value receiver, std::span<const Value>) {
  const auto class_object = ClassObject::from(receiver);
  if (!class_object) base::fatal("initCustomPrototype runs on a class object");
  // A Date record of this class becomes its prototype, made first because linking needs the
  // finished object.
  ClassObject::link_prototype(cx, *class_object, DateObject::for_prototype(cx, *class_object));
  return Value();
}

// Chooses by the number of arguments: none gives the current time, one a time value or text, two
// or more the separate fields in local time.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const DateObject self = self_of(receiver);
  const ArgumentValues in = leading_values(args, cal::kFieldCount);
  // An undefined first argument means the current time even when more arguments follow, and those
  // are then never converted.
  if (in.total == 0 || in.values[0].is_undefined()) {
    self.set_date_time(cx.mc, cal::DateTime::from_nanos(cal::current_utc_nanos(cx)));
    return Value();
  }
  if (in.total == 1) {
    const Value& v = in.values[0];
    // Text is parsed directly, and text that cannot be parsed becomes NaN instead of an error.
    // Anything else goes through ToNumber, whose failure leaves the date untouched.
    const double t = v.is_string() ? cal::parse(v.as_string().as_wstr(), cal::current_local_offset(cx)).value_or(kNaN)
                                   : OSTREL_TRY(v.coerce_to_number(cx));
    self.set_date_time(cx.mc, cal::from_time_value(t));
    return Value();
  }
  const std::int32_t offset = cal::current_local_offset(cx);
  cal::DateFieldChanges changes;
  OSTREL_TRY(convert_into(cx, in, cal::Field::Year, changes));
  widen_short_year(changes);
  const auto base = cal::DateTime::start_of_year(0, offset);
  // The fields are laid over the start of year 0 in local time: arguments 99 and 5 set the year to
  // 1999 and the next field to 5. Without a base the date is stored as invalid.
  self.set_date_time(cx.mc, base ? cal::set_local_fields(changes, *base, offset) : std::nullopt);
  return Value();
}

// A missing argument is converted like undefined, so the parser is given the text undefined.
Result<Value> parse(Context& cx, Value, std::span<const Value> args) {
  const Value text = args.empty() ? Value() : args[0];
  const AvmString s = OSTREL_TRY(text.coerce_to_string(cx));
  return Value(cal::parse(s.as_wstr(), cal::current_local_offset(cx)).value_or(kNaN));
}

Result<Value> utc(Context& cx, Value, std::span<const Value> args) {
  cal::DateFieldChanges changes;
  // The arguments come directly here, not packed in an array. Those past kFieldCount are neither
  // converted nor used.
  for (std::size_t i = 0; i < cal::kFieldCount && i < args.size(); ++i)
    changes.fields[i] = OSTREL_TRY(args[i].coerce_to_number(cx));
  // Must follow the conversions, as it works on the year as a number: 70 becomes 1970 here just as
  // in the constructor.
  widen_short_year(changes);
  return time_value_of(cal::set_utc_fields(changes, *cal::DateTime::start_of_year(0, 0)));
}

Result<Value> get_time(Context&, Value receiver, std::span<const Value>) {
  return time_value_of(self_of(receiver).date_time());
}

Result<Value> get_timezone_offset(Context& cx, Value receiver, std::span<const Value>) {
  if (!self_of(receiver).date_time()) return Value(kNaN);
  // The sign is turned and seconds become minutes, so an offset of 3600 reads as -60.
  return Value(-static_cast<double>(cal::current_local_offset(cx)) / 60.0);
}

// The argument is converted before the date is touched, so a failure leaves the old time in place.
// A call without one uses NaN. The value returned is read back from the stored date, not the raw
// argument.
Result<Value> _set_time(Context& cx, Value receiver, std::span<const Value> args) {
  const double t = args.empty() ? kNaN : OSTREL_TRY(args[0].coerce_to_number(cx));
  const auto d = cal::from_time_value(t);
  self_of(receiver).set_date_time(cx.mc, d);
  return time_value_of(d);
}

}  // namespace globals::date

}  // namespace kestrune::avm2
