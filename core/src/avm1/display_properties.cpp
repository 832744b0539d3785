// The display-property table and the names a display object's script object
// answers beyond its own properties.
#include "core/avm1/display_properties.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/coercion.hpp"
#include "core/runtime/enum_names.hpp"

namespace kestrune::avm1 {

namespace {

constexpr std::string_view kPropertiesLog = "kestrune_core::avm1::activation";
// Stands in for infinite input in to_twips and for infinite or out-of-range input in
// set_sound_buffer_time.
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

DisplayHost& host(Activation& activation) { return activation.context().display; }
gc::Mutation& mc(Activation& activation) { return activation.mc(); }

bool is_clip(Activation& activation, DisplayHandle object) {
  return host(activation).kind(object) == DisplayObjectKind::MovieClip;
}

// An object without a parent answers false, so it is handled by its own focus setting and not the
// stage's.
bool parent_is_stage(Activation& activation, DisplayHandle object) {
  const auto parent = host(activation).parent(object);
  return parent && host(activation).kind(*parent) == DisplayObjectKind::Stage;
}

// The kinds AVM1 treats as interactive (those of AVM2 movies are not).
bool is_avm1_interactive(DisplayObjectKind kind) {
  return kind == DisplayObjectKind::Stage || kind == DisplayObjectKind::Avm1Button ||
         kind == DisplayObjectKind::EditText || kind == DisplayObjectKind::MovieClip ||
         kind == DisplayObjectKind::LoaderDisplay;
}

// The guard most setters share: undefined and null change nothing, nor does a
// value that is NaN as a number.
Result<std::optional<double>> settable_number(Activation& activation, Value value) {
  // Nullish values leave before to_number, so they can neither fail nor turn into a number. A
  // conversion that fails comes back as an error, not as an empty optional.
  if (value.is_nullish()) return std::optional<double>();
  const double n = OSTREL_TRY(value.to_number(activation));
  if (std::isnan(n)) return std::optional<double>();
  return std::optional<double>(n);
}

// There are 20 twips to a pixel, so 1.5 becomes 30. Both infinities, the positive one too, give
// the minimum. NaN has already been dropped by settable_number.
std::int32_t to_twips(double pixels) {
  if (std::isinf(pixels)) return kI32Min;
  return f64_to_saturating_i32(pixels * 20.0);
}

Value twips_value(std::int32_t twips) { return Value(static_cast<double>(twips) / 20.0); }

// "/" for an object outside any AVM1 parent, else its slash path.
Value target_path(Activation& activation, DisplayHandle object) {
  if (!host(activation).avm1_parent(object)) return Value(AvmString::new_static(mc(activation), "/"));
  return Value(host(activation).slash_path(mc(activation), object));
}

// What the getter answers for each quality, in the qualities' order; the
// setter takes the names of the shared table, without case.
constexpr std::array<std::string_view, 8> kShownQualities = {"LOW", "MEDIUM", "HIGH",  "BEST",
                                                             "8X8", "8X8",    "16X16", "16X16"};
// get_quality indexes kShownQualities by the numeric quality, so a quality added to the shared
// table must get a shown name here before the build passes again.
static_assert(kShownQualities.size() == enum_names::tables::kStageQuality.size());

// ----- getters -----

Value get_x(Activation& a, DisplayHandle o) { return twips_value(host(a).x(o)); }
Value get_y(Activation& a, DisplayHandle o) { return twips_value(host(a).y(o)); }
Value get_xscale(Activation& a, DisplayHandle o) { return Value(host(a).scale_x(mc(a), o)); }
Value get_yscale(Activation& a, DisplayHandle o) { return Value(host(a).scale_y(mc(a), o)); }
Value get_current_frame(Activation& a, DisplayHandle o) {
  return is_clip(a, o) ? Value(static_cast<double>(host(a).current_frame(o))) : Value();
}
Value get_total_frames(Activation& a, DisplayHandle o) {
  return is_clip(a, o) ? Value(static_cast<double>(host(a).total_frames(o))) : Value();
}
// A multiplier of 256 is fully opaque and reads as 100; 128 reads as 50. apply_alpha does the
// reverse.
Value get_alpha(Activation& a, DisplayHandle o) {
  return Value(static_cast<double>(host(a).alpha_multiplier(o)) / 256.0 * 100.0);
}
Value get_visible(Activation& a, DisplayHandle o) { return Value(host(a).visible(o)); }
Value get_width(Activation& a, DisplayHandle o) { return Value(host(a).width(o)); }
Value get_height(Activation& a, DisplayHandle o) { return Value(host(a).height(o)); }
Value get_rotation(Activation& a, DisplayHandle o) { return Value(host(a).rotation(mc(a), o)); }
Value get_target(Activation& a, DisplayHandle o) { return target_path(a, o); }
Value get_frames_loaded(Activation& a, DisplayHandle o) {
  if (!is_clip(a, o)) return Value();
  // Capped at the total, so script never reads more frames loaded than the clip has.
  return Value(static_cast<double>(std::min(host(a).total_frames(o), host(a).frames_loaded(o))));
}
Value get_name(Activation& a, DisplayHandle o) {
  return Value(host(a).name(mc(a), o).value_or(a.common().empty_string()));
}
// Both an object that is not a clip and a clip without a drop target reach the last line: an empty
// string from SWF 6, undefined before.
Value get_drop_target(Activation& a, DisplayHandle o) {
  if (is_clip(a, o))
    if (auto target = host(a).drop_target(o)) return target_path(a, *target);
  return a.swf_version() >= 6 ? Value(a.common().empty_string()) : Value();
}
Value get_url(Activation& a, DisplayHandle o) {
  return is_clip(a, o) ? Value(host(a).url(mc(a), o)) : Value(a.common().empty_string());
}
// Any quality but High and Best reads as 0, so this getter tells less than _quality does.
Value get_high_quality(Activation& a, DisplayHandle) {
  switch (host(a).quality()) {
    case render::StageQuality::High: return Value(1);
    case render::StageQuality::Best: return Value(2);
    default: return Value(0);
  }
}
// The order of the tests decides the type of the answer. Up to SWF 5 it is the stage's setting as
// 1 or 0; later, children of the stage give that setting as a boolean. Other interactive objects
// answer their own setting, with null for one never set, and the rest give undefined.
Value get_focus_rect(Activation& a, DisplayHandle o) {
  if (a.swf_version() <= 5) return Value(host(a).stage_focus_rect() ? 1 : 0);
  if (parent_is_stage(a, o)) return Value(host(a).stage_focus_rect());
  if (!is_avm1_interactive(host(a).kind(o))) return Value();
  const auto setting = host(a).focus_rect(o);
  return setting ? Value(*setting) : Value::null();
}
Value get_sound_buffer_time(Activation& a, DisplayHandle) {
  return Value(static_cast<double>(host(a).sound_buffer_time()));
}
Value get_quality(Activation& a, DisplayHandle) {
  const auto index = static_cast<std::size_t>(host(a).quality());
  // The bounds check keeps a quality value past the table from reading outside it; such a value
  // shows as "HIGH".
  return Value(AvmString::new_static(mc(a), index < kShownQualities.size() ? kShownQualities[index] : "HIGH"));
}
Value get_xmouse(Activation& a, DisplayHandle o) { return twips_value(host(a).mouse_to_local(o).first); }
Value get_ymouse(Activation& a, DisplayHandle o) { return twips_value(host(a).mouse_to_local(o).second); }

// ----- setters -----

// A setter that takes a number past the shared guard.
template <auto Apply>
Result<void> number_setter(Activation& a, DisplayHandle o, Value value) {
  // A value the guard drops still counts as success; just a failed conversion is an error.
  // Infinities do pass the guard, which is why to_twips and apply_alpha test for them.
  const std::optional<double> n = OSTREL_TRY(settable_number(a, value));
  if (n) Apply(a, o, *n);
  return {};
}

void apply_x(Activation& a, DisplayHandle o, double n) { host(a).set_x(mc(a), o, to_twips(n)); }
void apply_y(Activation& a, DisplayHandle o, double n) { host(a).set_y(mc(a), o, to_twips(n)); }
void apply_xscale(Activation& a, DisplayHandle o, double n) { host(a).set_scale_x(mc(a), o, n); }
void apply_yscale(Activation& a, DisplayHandle o, double n) { host(a).set_scale_y(mc(a), o, n); }
// Any nonzero number shows the object, so 0.5 and -1 do as well as 1.
void apply_visible(Activation& a, DisplayHandle o, double n) { host(a).set_visible(mc(a), o, n != 0); }
void apply_width(Activation& a, DisplayHandle o, double n) { host(a).set_width(mc(a), o, n); }
void apply_height(Activation& a, DisplayHandle o, double n) { host(a).set_height(mc(a), o, n); }
void apply_alpha(Activation& a, DisplayHandle o, double n) {
  // Clamping comes before the cast because converting a double outside the int16 range is
  // undefined behaviour. The cast drops the fraction: 50 gives 128 exactly, but 33 gives 84.48, is
  // stored as 84 and reads back as 32.8125.
  const double scaled = std::isinf(n) ? 0.0 : std::clamp(n / 100.0 * 256.0, -32768.0, 32767.0);
  host(a).set_alpha_multiplier(mc(a), o, static_cast<std::int16_t>(scaled));
}
void apply_rotation(Activation& a, DisplayHandle o, double n) {
  // fmod keeps the sign of n and leaves a finite angle between -360 and 360, so one turn at most
  // brings it into -180 to 180. For example 270 becomes -90 and -270 becomes 90, while 540 becomes
  // 180 and stays there.
  double r = std::fmod(n, 360.0);
  if (r < -180.0) r += 360.0;
  else if (r > 180.0) r -= 360.0;
  host(a).set_rotation(mc(a), o, r);
}
void apply_high_quality(Activation& a, DisplayHandle, double n) {
  // Just an exact 0 selects Low. Negative numbers, fractions and 1.5 itself all give High, and
  // Best starts above 1.5.
  const render::StageQuality quality = (n > 1.5)  ? render::StageQuality::Best
                                       : (n == 0) ? render::StageQuality::Low
                                                  : render::StageQuality::High;
  host(a).set_quality(quality);
}

// Each instantiation has the plain setter signature, so kTable can hold these next to the setters
// written out below.
constexpr DisplayProperty::Setter set_x = number_setter<apply_x>;
constexpr DisplayProperty::Setter set_y = number_setter<apply_y>;
constexpr DisplayProperty::Setter set_xscale = number_setter<apply_xscale>;
constexpr DisplayProperty::Setter set_yscale = number_setter<apply_yscale>;
constexpr DisplayProperty::Setter set_visible = number_setter<apply_visible>;
constexpr DisplayProperty::Setter set_width = number_setter<apply_width>;
constexpr DisplayProperty::Setter set_height = number_setter<apply_height>;
constexpr DisplayProperty::Setter set_alpha = number_setter<apply_alpha>;
constexpr DisplayProperty::Setter set_rotation = number_setter<apply_rotation>;
constexpr DisplayProperty::Setter set_high_quality = number_setter<apply_high_quality>;

Result<void> set_name(Activation& a, DisplayHandle o, Value value) {
  // From SWF 7 a NaN number names the object "0" instead of "NaN". The is_number test must come
  // first, since the unchecked read relies on it.
  if (a.swf_version() >= 7 && value.is_number() && std::isnan(value.as_number_unchecked())) value = Value(0);
  const AvmString name = OSTREL_TRY(value.to_string(a));
  host(a).set_name(mc(a), o, name);
  return {};
}

Result<void> set_quality(Activation& a, DisplayHandle, Value value) {
  const AvmString name = OSTREL_TRY(value.to_string(a));
  // A name the shared table does not know leaves the quality as it was and raises no error.
  if (const auto quality = enum_names::StageQuality::from_name(name.as_wstr())) host(a).set_quality(*quality);
  return {};
}

Result<void> set_focus_rect(Activation& a, DisplayHandle o, Value value) {
  // The same split as in get_focus_rect: in these cases the write goes to the stage's setting, not
  // to the object's.
  if (a.swf_version() <= 5 || parent_is_stage(a, o)) {
    if (value.is_nullish()) return {};
    // Objects and clips switch the setting off without being converted to a number, so no
    // conversion code of theirs runs.
    if (value.is_object() || value.is_movie_clip()) {
      host(a).set_stage_focus_rect(false);
      return {};
    }
    const std::optional<double> n = OSTREL_TRY(settable_number(a, value));
    if (n) host(a).set_stage_focus_rect(*n != 0);
    return {};
  }
  if (!is_avm1_interactive(host(a).kind(o))) return {};
  // Undefined and null clear the object's own setting, after which get_focus_rect answers null.
  // Other values are taken as booleans by the rules of the movie's SWF version.
  host(a).set_focus_rect(mc(a), o,
                         value.is_nullish() ? std::nullopt : std::optional<bool>(value.as_bool(a.swf_version())));
  return {};
}

Result<void> set_sound_buffer_time(Activation& a, DisplayHandle, Value value) {
  // Nullish values leave before the warning, so they are not logged; a value that turns out to be
  // NaN is logged and then dropped.
  if (value.is_nullish()) return {};
  base::log::warn(kPropertiesLog, "_soundbuftime is currently ignored by Kestrune");
  const double n = OSTREL_TRY(value.to_number(a));
  if (std::isnan(n)) return {};
  const double t = std::trunc(n);
  // The range is tested before the cast, which would be undefined for larger values. Infinities
  // and numbers such as 3000000000 are stored as kI32Min, and 2.9 is stored as 2.
  host(a).set_sound_buffer_time(t >= -2147483648.0 && t <= 2147483647.0 ? static_cast<std::int32_t>(t) : kI32Min);
  return {};
}

// The order of the entries matters: display_property_by_index reads by position, from 0 for _x to
// 21 for _ymouse. A null setter marks a read-only property, and set_display_property tests for it
// before calling.
constexpr std::array<DisplayProperty, 22> kTable = {{
    {"_x", get_x, set_x},
    {"_y", get_y, set_y},
    {"_xscale", get_xscale, set_xscale},
    {"_yscale", get_yscale, set_yscale},
    {"_currentframe", get_current_frame, nullptr},
    {"_totalframes", get_total_frames, nullptr},
    {"_alpha", get_alpha, set_alpha},
    {"_visible", get_visible, set_visible},
    {"_width", get_width, set_width},
    {"_height", get_height, set_height},
    {"_rotation", get_rotation, set_rotation},
    {"_target", get_target, nullptr},
    {"_framesloaded", get_frames_loaded, nullptr},
    {"_name", get_name, set_name},
    {"_droptarget", get_drop_target, nullptr},
    {"_url", get_url, nullptr},
    {"_highquality", get_high_quality, set_high_quality},
    {"_focusrect", get_focus_rect, set_focus_rect},
    {"_soundbuftime", get_sound_buffer_time, set_sound_buffer_time},
    {"_quality", get_quality, set_quality},
    {"_xmouse", get_xmouse, nullptr},
    {"_ymouse", get_ymouse, nullptr},
}};

bool starts_with_underscore(wstr::WStr name) { return !name.is_empty() && name.unit(0) == '_'; }

// Special names compare without case up to SWF 6 and with case from 7.
bool special_eq(Activation& activation, wstr::WStr name, std::string_view special) {
  const wstr::WStr s = wstr::WStr::from_latin1(special);
  return activation.is_case_sensitive() ? name == s : name.eq_ignore_case(s);
}

}  // namespace

std::span<const DisplayProperty> display_properties() { return kTable; }

// An index past the table gives null, which callers must test for. The pointer otherwise refers to
// a constant table and stays valid for the whole run.
const DisplayProperty* display_property_by_index(std::size_t index) {
  return index < kTable.size() ? &kTable[index] : nullptr;
}

const DisplayProperty* display_property_by_name(wstr::WStr name) {
  // Every name in the table begins with an underscore, so other names skip the search. Unlike
  // special_eq, the comparison below ignores case in every SWF version.
  if (!starts_with_underscore(name)) return nullptr;
  for (const DisplayProperty& p : kTable)
    if (name.eq_ignore_case(wstr::WStr::from_latin1(p.name))) return &p;
  return nullptr;
}

// An empty optional means the name is not a level name at all, while an undefined value means it
// is one but no script object was found there. is_special_name and display_object_lookup both rely
// on that difference.
std::optional<Value> resolve_level_name(Activation& activation, wstr::WStr name) {
  if (name.len() <= 5) return std::nullopt;
  // The prefix is six units long and the length test lets six through, so a bare "_level" passes
  // and means level 0.
  const wstr::WStr head = name.slice_to(std::min<std::uint32_t>(6, name.len()));
  if (!special_eq(activation, head, "_level") && !special_eq(activation, head, "_flash")) return std::nullopt;
  wstr::WStr rest = name.slice_from(head.len());
  const bool negative = !rest.is_empty() && rest.unit(0) == '-';
  if (negative) rest = rest.slice_from(1);
  std::uint32_t level = 0;
  // Reading stops at the first unit that is not a digit, so "_level3abc" means level 3 and
  // "_levelx" level 0. The unsigned sum wraps on long numbers instead of overflowing:
  // "_level4294967297" means level 1.
  for (std::uint32_t i = 0; i < rest.len(); ++i) {
    const std::uint16_t unit = rest.unit(i);
    if (unit < '0' || unit > '9') break;
    level = level * 10u + (unit - '0');
  }
  // Negating in unsigned arithmetic gives the two's complement pattern, so "_level-1" reaches the
  // host as -1 after the cast.
  if (negative) level = 0u - level;
  const auto clip = host(activation).level(static_cast<std::int32_t>(level));
  if (!clip) return Value();
  if (auto object = host(activation).avm1_object(*clip)) return Value(*object);
  return Value();
}

bool is_special_name(Activation& activation, AvmString name) {
  const wstr::WStr w = name.as_wstr();
  // These version limits and names must stay in step with the first block of
  // display_object_lookup, or a name would be reported special that the lookup does not treat so,
  // or the reverse.
  if (activation.swf_version() < 5 || !starts_with_underscore(w)) return false;
  if (special_eq(activation, w, "_root") || special_eq(activation, w, "_parent")) return true;
  if (activation.swf_version() >= 6 && special_eq(activation, w, "_global")) return true;
  return resolve_level_name(activation, w).has_value();
}

// Looks in a fixed order: special names, then children, then the property table. A child named
// "_x" therefore hides the property, but from SWF 5 no child can hide "_root". An empty optional
// means nothing here answers to the name; an undefined value is an answer and ends the search.
std::optional<Value> display_object_lookup(Activation& activation, DisplayHandle object, AvmString name) {
  DisplayHost& display = host(activation);
  const wstr::WStr w = name.as_wstr();
  const bool underscore = starts_with_underscore(w);
  if (activation.swf_version() >= 5 && underscore) {
    if (special_eq(activation, w, "_root")) {
      // A missing root, or one without a script object, yields undefined here and does not fall
      // through to the children.
      if (auto root = display.avm1_root(object))
        if (auto root_object = display.avm1_object(*root)) return Value(*root_object);
      return Value();
    }
    if (special_eq(activation, w, "_parent")) {
      // Unlike the root, a parent that has no script object yet is given one, so the name yields
      // undefined just when there is no AVM1 parent.
      if (auto parent = display.avm1_parent(object)) return Value(avm1_object_or_new(activation.context(), *parent));
      return Value();
    }
    if (activation.swf_version() >= 6 && special_eq(activation, w, "_global"))
      return Value(activation.environment().global());
    if (auto level = resolve_level_name(activation, w)) return level;
  }
  if (is_container(display.kind(object))) {
    if (auto child = display.child_by_name(object, w, activation.is_case_sensitive())) {
      if (auto child_object = display.avm1_object(*child)) return Value(*child_object);
      // A shape or static text stands for the clip that holds it.
      if (auto own = display.avm1_object(object)) return Value(*own);
      return Value();
    }
  }
  // The table is open to every SWF version and every kind of object; getters that need a clip test
  // for it themselves.
  if (const DisplayProperty* property = display_property_by_name(w)) return property->get(activation, object);
  return std::nullopt;
}

std::optional<Result<void>> set_display_property(Activation& activation, DisplayHandle object, AvmString name,
                                                 Value value) {
  // The outcome has three forms. An empty optional says the name is no display property, so
  // nothing was written. A write to a read-only one such as _currentframe succeeds without effect.
  // Otherwise the setter's own result, including a conversion error, is passed on.
  const DisplayProperty* property = display_property_by_name(name.as_wstr());
  if (!property) return std::nullopt;
  if (!property->set) return Result<void>();
  return property->set(activation, object, value);
}

}  // namespace kestrune::avm1
