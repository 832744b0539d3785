// Natives of flash.display::Stage3D, and the engine's side of the stage's
// layers: their making, the requests served each frame and what is drawn.
#include <cmath>
#include <string_view>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/display3d.hpp"
#include "core/avm2/stage3d_objects.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/runtime/enum_names.hpp"

namespace kestrune::avm2::globals::flash::display::stage3d {

namespace {

constexpr std::string_view kLog = "kestrune_core::avm2::object::stage3d_object";

std::optional<Stage3DObject> self(const Value& receiver) { return Stage3DObject::from(receiver); }

// Positions a layer may take, in pixels.
constexpr double kMinPosition = -8192.0;
constexpr double kMaxPosition = 8191.0;

// Shared by x and y, with `field` naming the member to write. The receiver is tested before the
// argument is coerced, so a foreign receiver runs no conversion and raises no error. Both limits
// are allowed: 8191 is stored, 8191.5 throws, and a failed call keeps the old position.
Result<Value> set_position(Context& cx, const Value& receiver, std::span<const Value> args,
                           double Stage3DObjectData::*field) {
  const auto stage3d = self(receiver);
  if (!stage3d) return Value();
  const double value = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  // NaN fails both comparisons.
  if (!(value >= kMinPosition && value <= kMaxPosition))
    return std::unexpected(error::make_error(cx, ErrorId::IndexOutOfBounds, ErrorClassRole::ArgumentError));
  stage3d->write(cx.mc).*field = value;
  return Value();
}

// The richest profile named anywhere in the list wins over its order there.
constexpr render::Context3DProfile kProfilePreference[] = {
    render::Context3DProfile::StandardExtended,
    render::Context3DProfile::Standard,
    render::Context3DProfile::StandardConstrained,
    render::Context3DProfile::BaselineExtended,
    render::Context3DProfile::Baseline,
    render::Context3DProfile::BaselineConstrained,
};

}  // namespace

Result<Value> get_context3d(Context&, Value receiver, std::span<const Value>) {
  const auto stage3d = self(receiver);
  // A new request empties context3d and a disposal does too, so scripts read null from then until
  // serve_requests has made a new context.
  if (!stage3d || (*stage3d)->state != Stage3DState::Created || !(*stage3d)->context3d) return Value::null();
  return Value(*(*stage3d)->context3d);
}

// The render mode is not read: every context is made the same way.
Result<Value> request_context3d_internal(Context& cx, Value receiver, std::span<const Value> args) {
  const auto stage3d = self(receiver);
  if (!stage3d) return Value();
  // Anything that is not a vector, null included, ends here, with the layer's state and any
  // context it has left untouched.
  const auto vector = VectorObject::from(arg(args, 1));
  if (!vector) return std::unexpected(error_messages::make_error_2007(cx, "profiles"));
  std::vector<AvmString> names;
  {
    // The block releases the storage reference as soon as the names are copied out. Elements that
    // are not strings are passed over.
    const auto storage = vector->storage_ref();
    for (const Value& element : storage->elements())
      if (element.is_string()) names.push_back(element.as_string());
  }
  std::optional<render::Context3DProfile> chosen;
  // The outer loop follows the preference table, so a list of baseline and then standard chooses
  // standard. The names must match exactly, case included.
  for (const render::Context3DProfile profile : kProfilePreference) {
    const wstr::WStr text = wstr::WStr::from_latin1(
        enum_names::text_of(enum_names::tables::kContext3DProfile, profile));
    for (const AvmString name : names)
      if (name.as_wstr() == text) chosen = profile;
    if (chosen) break;
  }
  // The script members let only the six names through; anything else asks
  // for the simplest profile.
  Stage3DObjectData& data = stage3d->write(cx.mc);
  // Nothing is made here: the state is a note for serve_requests, which reads the profile on its
  // next run. The old context is dropped at once, so a repeated request replaces it rather than
  // adding another.
  data.state = Stage3DState::Requested;
  data.requested_profile = chosen.value_or(render::Context3DProfile::Baseline);
  data.context3d.reset();
  return Value();
}

Result<Value> get_x(Context&, Value receiver, std::span<const Value>) {
  const auto stage3d = self(receiver);
  return stage3d ? Value((*stage3d)->x) : Value();
}
Result<Value> set_x(Context& cx, Value receiver, std::span<const Value> args) {
  return set_position(cx, receiver, args, &Stage3DObjectData::x);
}
Result<Value> get_y(Context&, Value receiver, std::span<const Value>) {
  const auto stage3d = self(receiver);
  return stage3d ? Value((*stage3d)->y) : Value();
}
Result<Value> set_y(Context& cx, Value receiver, std::span<const Value> args) {
  return set_position(cx, receiver, args, &Stage3DObjectData::y);
}
Result<Value> get_visible(Context&, Value receiver, std::span<const Value>) {
  const auto stage3d = self(receiver);
  return stage3d ? Value((*stage3d)->visible) : Value();
}
Result<Value> set_visible(Context& cx, Value receiver, std::span<const Value> args) {
  const auto stage3d = self(receiver);
  if (stage3d) stage3d->write(cx.mc).visible = arg(args, 0).coerce_to_boolean();
  return Value();
}

void make_stage3ds(Context& cx) {
  // Makes the layers once. Running again would append a second set, and get_stage3ds, which copies
  // the list as it is, would show it to scripts.
  if (!cx.avm2.stage3ds.empty()) return;
  for (std::size_t i = 0; i < kStage3DCount; ++i) cx.avm2.stage3ds.push_back(Object(Stage3DObject::make(cx)));
}

void serve_requests(Context& cx) {
  render::RenderBackend* backend = cx.player ? cx.player->render_backend() : nullptr;
  // A copy is walked, because the event sent below can run script code in the middle of the loop.
  const std::vector<Object> stage3ds = cx.avm2.stage3ds;
  for (const Object object : stage3ds) {
    const auto stage3d = Stage3DObject::from(object);
    // The state is read when the loop reaches the layer. A handler that requests a context for a
    // later layer is served in this same pass; one that asks again for its own layer waits for the
    // next call.
    if (!stage3d || (*stage3d)->state != Stage3DState::Requested) continue;
    // A missing backend is turned into the same kind of error as a refusal, so the branch below
    // handles both.
    auto made = backend ? backend->create_context3d((*stage3d)->requested_profile)
                        : base::Result<std::unique_ptr<render::RenderContext3D>, render::Error>(
                              std::unexpected(render::Error::unimplemented("no render backend")));
    if (!made) {
      // A backend without contexts refuses every layer every frame: its
      // reason is named once, and again only when it changes.
      std::string text = made.error().message();
      if (text != cx.avm2.context3d_failure) {
        base::log::error(kLog, "Failed to create Context3d: {}", text);
        cx.avm2.context3d_failure = std::move(text);
      }
      // The state stays Requested, so the layer is tried again on the next call.
      continue;
    }
    const Context3DObject context = Context3DObject::make(cx, *stage3d, std::move(*made));
    Stage3DObjectData& data = stage3d->write(cx.mc);
    // State and context are both in place before the event goes out, so a handler that reads the
    // layer's context gets the new object and not null.
    data.state = Stage3DState::Created;
    data.context3d = Object(context);
    // Forgetting the old reason means that the same failure, should it come back after this
    // success, is logged again.
    cx.avm2.context3d_failure.clear();
    const EventObject event = EventObject::bare_default_event(cx, "context3DCreate");
    events::dispatch_event(cx, object, event);
  }
}

std::vector<Stage3DImage> layers(Context& cx) {
  std::vector<Stage3DImage> out;
  for (const Object object : cx.avm2.stage3ds) {
    const auto stage3d = Stage3DObject::from(object);
    // A layer takes part only while it is visible and has its context; the Requested state alone
    // puts nothing on screen.
    if (!stage3d || !(*stage3d)->visible || (*stage3d)->state != Stage3DState::Created) continue;
    // The dereference needs context3d to be set. serve_requests sets it together with the Created
    // state, and a request or a disposal leaves that state as it empties it.
    const auto context = Context3DObject::from(*(*stage3d)->context3d);
    if (!context) continue;
    // An empty handle says that there is nothing to draw, and such a layer is left out below. The
    // images keep the order of the layers, each with its position at this moment.
    render::BitmapHandle image = context->with_render_context(cx.mc, [](render::RenderContext3D& c) {
      return c.should_render() ? c.bitmap_handle() : render::BitmapHandle();
    });
    if (image) out.push_back(Stage3DImage{std::move(image), (*stage3d)->x, (*stage3d)->y});
  }
  return out;
}

}  // namespace kestrune::avm2::globals::flash::display::stage3d
