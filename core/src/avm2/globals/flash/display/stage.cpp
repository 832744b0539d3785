// flash.display::Stage natives over the player's stage: alignment, scale
// mode, display state, quality, frame rate, size, colour, focus and the
// switches scripts may set. The natives marked "stage only" act only on the
// stage's own script object (a getter gives undefined elsewhere); the rest
// act on the player's stage whatever the receiver.
#include <cmath>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/stage.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/display_object/stage.hpp"
#include "core/runtime/enum_names.hpp"
#include "display_object_support.hpp"

namespace kestrune::avm2::globals::flash::display::stage {

using namespace display_natives;

namespace {

// The class name under which the stub getters below are reported.
constexpr std::string_view kClass = "flash.display.Stage";

// The player's display list and stage settings; none outside a player.
template <class Action>
Result<Value> with_stage(Context& cx, Action action) {
  // The action runs only when both the player and its services exist, so the actions below use
  // cx.player without a test of their own. Otherwise the native quietly gives undefined.
  if (!cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  if (!ctx.services) return Value();
  // The display context is a local of this call and is handed over by reference, so an action must
  // not keep that reference after it returns.
  return action(ctx, ctx.services->stage);
}

// The same for the natives that only the stage's own object answers.
template <class Action>
Result<Value> with_own_stage(Context& cx, const Value& receiver, Action action) {
  const auto object = StageObject::display_object_of(receiver);
  // Both tests are needed: a receiver may have no display object at all, or have one of another
  // kind.
  if (!object || object->kind != DisplayObjectKind::Stage) return Value();
  return with_stage(cx, action);
}

// Null is answered with the shared null string instead of being coerced. Other values are coerced
// to text, and a failure there is passed on by the setters before they touch the stage.
Result<AvmString> text_arg(Context& cx, std::span<const Value> args) {
  const Value given = arg(args, 0);
  if (given.is_null()) return cx.common().str_null();
  return given.coerce_to_string(cx);
}

Value text(Context& cx, std::string_view ascii) { return Value(cx.intern(ascii)); }

// A size scripts read as an int while it fits, else as a Number.
Value unsigned_value(std::uint32_t n) {
  // A width of 800 goes out as an int. 4294967295 is above 0x7FFFFFFF and would turn into -1 as a
  // signed int, so it goes out as a Number.
  if (n <= 0x7FFFFFFFu) return Value(static_cast<std::int32_t>(n));
  return Value(static_cast<double>(n));
}

// Ties a mode to its script name. The getter indexes the table by the mode's numeric value and the
// setter searches it by name, so an entry out of place would make the getter name the wrong mode.
struct ScaleModeName {
  std::string_view name;
  ScaleMode mode;
};
// By the mode's value.
constexpr ScaleModeName kScaleModes[] = {{"exactFit", ScaleMode::ExactFit},
                                         {"noBorder", ScaleMode::NoBorder},
                                         {"noScale", ScaleMode::NoScale},
                                         {"showAll", ScaleMode::ShowAll}};

// The quality as the getter gives it: a "linear" quality reads as its plain form.
constexpr std::string_view kQualityNames[] = {"LOW", "MEDIUM", "HIGH", "BEST", "8X8", "8X8", "16X16", "16X16"};

// Records the read as a stub and then returns the fixed value its caller chose, so the script
// still gets an answer of the right type.
Result<Value> getter_stub(Context& cx, std::string_view member, Value value) {
  stub_getter(cx, kClass, member);
  return value;
}

}  // namespace

Result<Value> get_align(Context& cx, Value, std::span<const Value>) {
  return with_stage(cx, [&](DisplayContext&, StageState& settings) -> Result<Value> {
    // The state is a set of flags, so the order in which a script wrote its letters is not kept.
    // The text is always built as T, B, L, R: top and right read as "TR", and no flags give an
    // empty string.
    std::string letters;
    if (settings.align & kAlignTop) letters += 'T';
    if (settings.align & kAlignBottom) letters += 'B';
    if (settings.align & kAlignLeft) letters += 'L';
    if (settings.align & kAlignRight) letters += 'R';
    return text(cx, letters);
  });
}

Result<Value> set_align(Context& cx, Value, std::span<const Value> args) {
  // Coerced outside with_stage, so a conversion that throws does so even without a player, and
  // leaves the alignment as it was.
  const AvmString letters = OSTREL_TRY(text_arg(cx, args));
  return with_stage(cx, [&](DisplayContext& ctx, StageState& settings) -> Result<Value> {
    kestrune::stage::set_align(ctx, settings, letters.as_wstr(), cx.player->viewport());
    return Value();
  });
}

Result<Value> get_scale_mode(Context& cx, Value, std::span<const Value>) {
  return with_stage(cx, [&](DisplayContext&, StageState& settings) -> Result<Value> {
    return text(cx, kScaleModes[static_cast<std::size_t>(settings.scale_mode)].name);
  });
}

Result<Value> set_scale_mode(Context& cx, Value, std::span<const Value> args) {
  const AvmString name = OSTREL_TRY(text_arg(cx, args));
  const ScaleModeName* known = nullptr;
  // Case does not matter, so "SHOWALL" finds the showAll entry. The loop runs on after a match,
  // which changes nothing because no two names are equal.
  for (const ScaleModeName& entry : kScaleModes)
    if (name.as_wstr().eq_ignore_case(wstr::WStr::from_latin1(entry.name))) known = &entry;
  // An unknown name is an error here, whereas set_quality lets one pass. It is raised before the
  // stage is looked up, so `known` is not null by the time the action uses it.
  if (!known) return std::unexpected(error_messages::make_error_2008(cx, "scaleMode"));
  return with_stage(cx, [&](DisplayContext& ctx, StageState& settings) -> Result<Value> {
    kestrune::stage::set_scale_mode(ctx, settings, known->mode, cx.player->viewport());
    return Value();
  });
}

// Scripts only ever make the state full-screen interactive.
Result<Value> get_display_state(Context& cx, Value, std::span<const Value>) {
  return with_stage(cx, [&](DisplayContext&, StageState& settings) -> Result<Value> {
    // One flag stands behind the state, so these are the only two answers: "fullScreen" is
    // accepted by the setter but never read back.
    return text(cx, settings.fullscreen ? "fullScreenInteractive" : "normal");
  });
}

// A backend that refuses the switch leaves the state as it was, silently.
Result<Value> set_display_state(Context& cx, Value, std::span<const Value> args) {
  const AvmString name = OSTREL_TRY(text_arg(cx, args));
  const auto is = [&](std::string_view known) { return name.as_wstr().eq_ignore_case(wstr::WStr::from_latin1(known)); };
  // The three names are accepted in any case, and anything else throws before the stage is
  // touched. The text is then passed on as the script wrote it, not in the spelling used here.
  if (!is("fullScreen") && !is("fullScreenInteractive") && !is("normal"))
    return std::unexpected(error_messages::make_error_2008(cx, "displayState"));
  return with_stage(cx, [&](DisplayContext& ctx, StageState& settings) -> Result<Value> {
    kestrune::stage::set_display_state(ctx, settings, name.as_wstr(), true, cx.player->ui());
    return Value();
  });
}

Result<Value> get_quality(Context& cx, Value, std::span<const Value>) {
  return with_stage(cx, [&](DisplayContext&, StageState& settings) -> Result<Value> {
    // Indexed by the numeric value of the quality, so the table has to follow the order of that
    // enum and have an entry for each of its values. The equal neighbours at 4 and 5, and at 6 and
    // 7, are what makes two qualities read alike.
    return text(cx, kQualityNames[static_cast<std::size_t>(settings.quality)]);
  });
}

// A name outside the list is ignored.
Result<Value> set_quality(Context& cx, Value, std::span<const Value> args) {
  const AvmString name = OSTREL_TRY(text_arg(cx, args));
  const auto quality = enum_names::StageQuality::from_name(name.as_wstr());
  // The player is given the quality, rather than the stage settings being written from here. The
  // coercion has already run, so its errors surface even when there is no player.
  if (quality && cx.player) cx.player->set_quality(*quality);
  return Value();
}

Result<Value> get_frame_rate(Context& cx, Value, std::span<const Value>) {
  if (!cx.player) return Value();
  double rate = cx.player->frame_rate();
  // A negative rate is moved into the range above 0 and up to 256, as fmod keeps the sign: -10
  // gives 246, and -300 gives -44 and then 212. The setter below never hands the player a negative
  // rate itself.
  if (rate < 0.0) rate = std::fmod(rate, 256.0) + 256.0;
  return Value(rate);
}

// A rate that is not a number keeps the old one: the frame clock cannot run
// at NaN frames per second.
Result<Value> set_frame_rate(Context& cx, Value, std::span<const Value> args) {
  const double rate = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  // A forced frame rate wins over the script, without an error. The argument was coerced before
  // this test, so a conversion that throws is still reported.
  if (!cx.player || cx.player->frame_rate_forced() || std::isnan(rate)) return Value();
  // A rate of 0 becomes 0.01, and 5000 or infinity becomes 1000. NaN has to be turned away
  // beforehand, because it compares false with both limits and the clamp would not catch it.
  cx.player->set_frame_rate(std::clamp(rate, 0.01, 1000.0));
  return Value();
}

Result<Value> get_stage_width(Context& cx, Value receiver, std::span<const Value>) {
  return with_own_stage(cx, receiver, [&](DisplayContext& ctx, StageState&) -> Result<Value> {
    // The size lives in the record on the stage's display object, not in the settings; while there
    // is no such record the size reads as 0.
    const auto& record = ctx.stage.get().stage;
    return unsigned_value(record ? record->stage_width : 0);
  });
}
Result<Value> get_stage_height(Context& cx, Value receiver, std::span<const Value>) {
  return with_own_stage(cx, receiver, [&](DisplayContext& ctx, StageState&) -> Result<Value> {
    const auto& record = ctx.stage.get().stage;
    return unsigned_value(record ? record->stage_height : 0);
  });
}
// The window decides the stage's size.
Result<Value> set_stage_width(Context&, Value, std::span<const Value>) { return Value(); }
// Like the width setter, this drops its argument without coercing it, so an assignment can neither
// throw nor run a conversion.
Result<Value> set_stage_height(Context&, Value, std::span<const Value>) { return Value(); }

Result<Value> get_color(Context& cx, Value receiver, std::span<const Value>) {
  return with_own_stage(cx, receiver, [&](DisplayContext&, StageState& settings) -> Result<Value> {
    // With no background colour set, the answer is 0xFFFFFFFF, opaque white, written as a Number
    // because it does not fit an int.
    if (!settings.background_color) return Value(4294967295.0);
    const swf::Color c = *settings.background_color;
    // Alpha takes the top byte, so a colour with alpha of 128 or more lies outside the int range:
    // opaque red is 0xFFFF0000 and reads as the Number 4294901760.
    const std::uint32_t argb = (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    return unsigned_value(argb);
  });
}

// The colour is always opaque: the top byte is ignored.
Result<Value> set_color(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  // An integer is reinterpreted bit for bit, so -1 becomes 0xFFFFFFFF; other values take the
  // general conversion, which can fail. This happens before the receiver is tested, so a failing
  // conversion throws for any receiver.
  const std::uint32_t rgb = given.is_integer() ? static_cast<std::uint32_t>(given.as_integer())
                                               : OSTREL_TRY(given.coerce_to_u32(cx));
  return with_own_stage(cx, receiver, [&](DisplayContext&, StageState& settings) -> Result<Value> {
    // The mask leaves only red, green and blue: 0x80FF0000 is stored as the same red as 0xFF0000.
    kestrune::stage::set_background_color(settings, swf::Color::from_rgb(rgb & 0xFFFFFFu));
    return Value();
  });
}

Result<Value> get_focus(Context& cx, Value, std::span<const Value>) {
  // Null rather than undefined outside a player, as the property holds an object.
  if (!cx.player) return Value::null();
  const DisplayContext ctx = cx.player->display_context();
  return script_object(ctx.focus);
}

Result<Value> set_focus(Context& cx, Value, std::span<const Value> args) {
  // An argument with no display object behind it is passed on as an empty value instead of being
  // refused, so the player decides what that does to the focus.
  if (cx.player) cx.player->set_focus(StageObject::display_object_of(arg(args, 0)));
  return Value();
}

Result<Value> get_stage_focus_rect(Context& cx, Value receiver, std::span<const Value>) {
  return with_own_stage(cx, receiver, [&](DisplayContext&, StageState&) -> Result<Value> {
    // This switch is kept by the player, not in the stage settings; the action can rely on
    // cx.player because with_own_stage runs it only inside one.
    return Value(cx.player->stage_focus_rect());
  });
}
Result<Value> set_stage_focus_rect(Context& cx, Value receiver, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  return with_own_stage(cx, receiver, [&](DisplayContext&, StageState&) -> Result<Value> {
    cx.player->set_stage_focus_rect(on);
    return Value();
  });
}

Result<Value> get_show_default_context_menu(Context& cx, Value, std::span<const Value>) {
  return with_stage(cx, [](DisplayContext&, StageState& settings) -> Result<Value> { return Value(settings.show_menu); });
}
Result<Value> set_show_default_context_menu(Context& cx, Value, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  return with_stage(cx, [&](DisplayContext&, StageState& settings) -> Result<Value> {
    settings.show_menu = on;
    return Value();
  });
}

Result<Value> get_browser_zoom_factor(Context& cx, Value receiver, std::span<const Value>) {
  return with_own_stage(cx, receiver, [&](DisplayContext&, StageState&) -> Result<Value> {
    // The answer is the viewport's scale factor, read anew on each call, so it follows changes to
    // the viewport.
    return Value(cx.player->viewport().scale_factor);
  });
}
Result<Value> get_contents_scale_factor(Context& cx, Value receiver, std::span<const Value> args) {
  // Both properties give the same number, and the rule about the receiver comes along with the
  // call.
  return get_browser_zoom_factor(cx, receiver, args);
}

// This and the next three getters give constants, whatever the real screen or the player's
// settings are: a script that lays itself out by them sees 1024 by 768.
Result<Value> get_full_screen_width(Context& cx, Value, std::span<const Value>) {
  return getter_stub(cx, "fullScreenWidth", Value(1024));
}
Result<Value> get_full_screen_height(Context& cx, Value, std::span<const Value>) {
  return getter_stub(cx, "fullScreenHeight", Value(768));
}
Result<Value> get_allows_full_screen(Context& cx, Value, std::span<const Value>) {
  return getter_stub(cx, "allowsFullScreen", Value(true));
}
Result<Value> get_allows_full_screen_interactive(Context& cx, Value, std::span<const Value>) {
  return getter_stub(cx, "allowsFullScreenInteractive", Value(false));
}

// A new vector of the stage's four Stage3D objects, in their order.
Result<Value> get_stage3ds(Context& cx, Value receiver, std::span<const Value>) {
  return with_own_stage(cx, receiver, [&](DisplayContext&, StageState&) -> Result<Value> {
    // The vector is filled afresh on each call, so a script that changes it does not touch the
    // engine's own list. The objects in it are the engine's, and changes to them do take effect.
    VectorStorage storage = VectorStorage::of_type(cx.avm2.classes().stage3d->inner_class());
    for (const Object stage3d : cx.avm2.stage3ds) storage.push(Value(stage3d));
    return Value(VectorObject::from_vector(cx, std::move(storage)));
  });
}

// "render" goes out before the next frame is drawn.
Result<Value> invalidate(Context& cx, Value receiver, std::span<const Value>) {
  return with_own_stage(cx, receiver, [](DisplayContext&, StageState& settings) -> Result<Value> {
    // Only raises a flag, so several calls before it is consumed have the effect of one.
    settings.invalidated = true;
    return Value();
  });
}

// The stage's tab order is its root content's.
Result<Value> set_tab_children(Context& cx, Value receiver, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  return with_own_stage(cx, receiver, [&](DisplayContext& ctx, StageState&) -> Result<Value> {
    // The root content is looked for at depth 0. When nothing is there, or what is there cannot
    // hold children, the value is dropped without an error.
    const auto root = ctx.stage.get().children->child_at_depth(0);
    if (root && root->get().children) kestrune::display_object::set_tab_children(ctx, *root, on);
    return Value();
  });
}

}  // namespace kestrune::avm2::globals::flash::display::stage
