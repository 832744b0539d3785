#pragma once
// The AS3 class Date: its object kind (an optional UTC date-time; absent is
// an invalid date), the hooks and the natives. Every local reading and
// writing uses the zone offset in force at the moment of the call, whatever
// the date's own instant.
#include <optional>
#include <span>

#include "core/avm2/date/date_time.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

class DateObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  std::optional<date::DateTime> date_time() const { return date_time_; }
  static void set_date_time(gc::Mutation& mc, gc::Gc<DateObjectData> self, std::optional<date::DateTime> value) {
    gc::Gc<DateObjectData>::write(mc, self).date_time_ = value;
  }

private:
  std::optional<date::DateTime> date_time_;
};

class DateObject : public TypedObject<ObjectKind::DateObject, DateObjectData, DateObject> {
public:
  using TypedObject::TypedObject;
  // A new, invalid date of the class being constructed.
  static Result<avm2::Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  // The Date prototype object: an invalid date whose own prototype is Object's.
  static DateObject for_prototype(Context& cx, ClassObject date_class);
  std::optional<date::DateTime> date_time() const { return ptr->date_time(); }
  void set_date_time(gc::Mutation& mc, std::optional<date::DateTime> value) const {
    DateObjectData::set_date_time(mc, ptr, value);
  }
};

namespace date {
// The local zone's offset from UTC in seconds, as the player's clock gives it now.
std::int32_t current_local_offset(Context& cx);
// The current instant in nanoseconds since 1970-01-01 00:00 UTC.
std::int64_t current_utc_nanos(Context& cx);
}  // namespace date

namespace globals::date {

// clang-format off
// The getters: native, what it reads, and in which zone.
#define OSTREL_DATE_GETTERS(X) \
  X(get_full_year, Year, Local) X(get_month, Month, Local) X(get_date, Day, Local) \
  X(get_day, Weekday, Local) X(get_hours, Hours, Local) X(get_minutes, Minutes, Local) \
  X(get_seconds, Seconds, Local) X(get_milliseconds, Milliseconds, Local) \
  X(get_utc_full_year, Year, Utc) X(get_utc_month, Month, Utc) X(get_utc_date, Day, Utc) \
  X(get_utc_day, Weekday, Utc) X(get_utc_hours, Hours, Utc) X(get_utc_minutes, Minutes, Utc) \
  X(get_utc_seconds, Seconds, Utc) X(get_utc_milliseconds, Milliseconds, Utc)
// The field setters: native, zone, first field set and how many follow it.
#define OSTREL_DATE_SETTERS(X) \
  X(_set_full_year, Local, Year, 3) X(_set_month, Local, Month, 2) X(_set_date, Local, Day, 1) \
  X(_set_hours, Local, Hours, 4) X(_set_minutes, Local, Minutes, 3) X(_set_seconds, Local, Seconds, 2) \
  X(_set_milliseconds, Local, Milliseconds, 1) \
  X(_set_utc_full_year, Utc, Year, 3) X(_set_utc_month, Utc, Month, 2) X(_set_utc_date, Utc, Day, 1) \
  X(_set_utc_hours, Utc, Hours, 4) X(_set_utc_minutes, Utc, Minutes, 3) X(_set_utc_seconds, Utc, Seconds, 2) \
  X(_set_utc_milliseconds, Utc, Milliseconds, 1)
// The string forms: native and form.
#define OSTREL_DATE_FORMS(X) \
  X(to_string, String) X(to_date_string, DateString) X(to_time_string, TimeString) \
  X(to_locale_string, LocaleString) X(to_locale_time_string, LocaleTimeString) X(to_utc_string, UtcString)
// clang-format on

inline constexpr Allocator allocate = &DateObject::allocator;
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> init_custom_prototype(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> parse(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> utc(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_time(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_timezone_offset(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> _set_time(Context& cx, Value receiver, std::span<const Value> args);

#define OSTREL_DATE_DECLARE(name, ...) Result<Value> name(Context& cx, Value receiver, std::span<const Value> args);
OSTREL_DATE_GETTERS(OSTREL_DATE_DECLARE)
OSTREL_DATE_SETTERS(OSTREL_DATE_DECLARE)
OSTREL_DATE_FORMS(OSTREL_DATE_DECLARE)
#undef OSTREL_DATE_DECLARE

}  // namespace globals::date

}  // namespace kestrune::avm2
