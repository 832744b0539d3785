// Natives of flash.system: the player's self-description, the sandbox
// queries, the clipboard and exit requests, the worker placeholders and
// fscommand.
#include "core/avm2/globals/system.hpp"

#include "base/log.hpp"
#include "common/swf_movie.hpp"
#include "common/url.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/external_interface.hpp"
#include "core/runtime/stub.hpp"
#include "core/runtime/system_info.hpp"

namespace kestrune::avm2::globals::flash::system {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::system";
constexpr std::string_view kSecurityLogTarget = "kestrune_core::avm2::globals::flash::system::security";

Value text(Context& cx, std::string_view s) { return Value(AvmString::new_utf8(cx.mc, s)); }

// What a script sees of the player; the defaults outside one.
const SystemInfo& system_info(Context& cx) {
  static const SystemInfo kDefaults;
  return cx.player ? cx.player->system_info() : kDefaults;
}

bool desktop_runtime(Context& cx) { return cx.avm2.player_runtime == PlayerRuntime::Air; }

render::ViewportDimensions viewport(Context& cx) { return cx.player ? cx.player->viewport() : render::ViewportDimensions{}; }

void report_method_stub(Context& cx, std::string_view cls, std::string_view method) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_method(cls, method));
}

[[gnu::cold]] Error null_parameter(Context& cx, std::string_view name) {
  const error_messages::ErrorArg which[] = {name};
  return error::make_error_with(cx, ErrorId::NullParameter, which);
}

// The movie whose code is running, else the root movie.
std::shared_ptr<const SwfMovie> acting_movie(Context& cx) {
  if (auto movie = calling_movie(cx.avm2)) return movie;
  return cx.player ? cx.player->root_movie() : nullptr;
}

// A String argument, null read as "null".
Result<AvmString> text_argument(Context& cx, const Value& value) {
  if (value.is_null_or_undefined()) return cx.intern("null");
  return value.coerce_to_string(cx);
}

// An object of one of the engine's kinds without data of its own.
Value kind_object(Context& cx, ObjectKind kind, ClassObject cls) {
  return Value(Object(kind, ScriptObject::instance_record(cx.mc, cls.ptr)));
}

// A maker of the worker placeholders: reports its stub, refuses a null first
// argument, and gives a new object; the argument is not used.
Result<Value> make_placeholder(Context& cx, std::span<const Value> args, std::string_view cls, std::string_view method,
                               std::string_view parameter, ObjectKind kind, ClassObject made) {
  report_method_stub(cx, cls, method);
  if (arg(args, 0).is_null_or_undefined()) return std::unexpected(null_parameter(cx, parameter));
  return kind_object(cx, kind, made);
}

}  // namespace

namespace capabilities {

Result<Value> get_version(Context& cx, Value, std::span<const Value>) {
  return text(cx, version_string(os_code(system_info(cx).manufacturer), cx.avm2.player_version));
}

Result<Value> get_language(Context& cx, Value, std::span<const Value>) {
  return text(cx, language_code(system_info(cx).language, cx.avm2.player_version));
}

Result<Value> get_os(Context& cx, Value, std::span<const Value>) {
  return text(cx, os_name(system_info(cx), desktop_runtime(cx)));
}

Result<Value> get_player_type(Context& cx, Value, std::span<const Value>) {
  return text(cx, desktop_runtime(cx) ? "Desktop" : "StandAlone");
}

Result<Value> get_screen_resolution_x(Context& cx, Value, std::span<const Value>) {
  const auto v = viewport(cx);
  return Value(logical_pixels(v.width, v.scale_factor));
}

Result<Value> get_screen_resolution_y(Context& cx, Value, std::span<const Value>) {
  const auto v = viewport(cx);
  return Value(logical_pixels(v.height, v.scale_factor));
}

Result<Value> get_screen_dpi(Context&, Value, std::span<const Value>) { return Value(72.0); }

Result<Value> get_pixel_aspect_ratio(Context&, Value, std::span<const Value>) { return Value(1.0); }

}  // namespace capabilities

namespace security {

// The origin of the host's page with "/", or null (and a warning) without a
// page, for a URL that does not parse, and for an opaque origin.
Result<Value> get_page_domain(Context& cx, Value, std::span<const Value>) {
  const std::optional<std::string>* page = cx.player ? &cx.player->page_url() : nullptr;
  const auto parsed = page && *page ? url::parse_absolute(**page) : std::unexpected(std::string());
  if (!parsed) {
    base::log::warn(kSecurityLogTarget, "flash.system.Security.pageDomain: No page-url available");
    return Value::null();
  }
  const std::optional<std::string> origin = parsed->origin_text();
  if (!origin) {
    base::log::warn(kSecurityLogTarget, "flash.system.Security.pageDomain: Returning null for opaque origin");
    return Value::null();
  }
  return text(cx, *origin + "/");
}

Result<Value> get_sandbox_type(Context& cx, Value, std::span<const Value>) {
  const auto movie = acting_movie(cx);
  return text(cx, script_sandbox_name(movie ? movie->sandbox_type : SandboxType::LocalTrusted));
}

}  // namespace security

namespace security_domain {

Result<Value> instantiate_internal(Context& cx, Value, std::span<const Value>) {
  return kind_object(cx, ObjectKind::SecurityDomainObject, cx.avm2.classes().security_domain);
}

}  // namespace security_domain

namespace system {

Result<Value> set_clipboard(Context& cx, Value, std::span<const Value> args) {
  const Value value = arg(args, 0);
  if (value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "text"));
  const AvmString content = OSTREL_TRY(value.coerce_to_string(cx));
  if (cx.player) cx.player->ui().set_clipboard_content(content.as_wstr().to_utf8_lossy().into_string());
  return Value();
}

// The player never exits for a movie: a trusted one ends its script, any
// other is refused.
Result<Value> exit(Context& cx, Value, std::span<const Value>) {
  report_method_stub(cx, "flash.system.System", "exit");
  const auto movie = acting_movie(cx);
  if (movie && movie->sandbox_type == SandboxType::LocalTrusted)
    return std::unexpected(Error::internal_from_str("Unsupported System.exit() was called"));
  return std::unexpected(error::make_error(cx, ErrorId::ExitNeedsTrust));
}

}  // namespace system

namespace worker {

Result<Value> instantiate_internal(Context& cx, Value, std::span<const Value>) {
  return kind_object(cx, ObjectKind::WorkerObject, cx.avm2.classes().worker);
}

Result<Value> create_message_channel(Context& cx, Value, std::span<const Value> args) {
  return make_placeholder(cx, args, "flash.system.Worker", "createMessageChannel", "receiver",
                          ObjectKind::MessageChannelObject, cx.avm2.classes().message_channel);
}

}  // namespace worker

namespace worker_domain {

Result<Value> instantiate_internal(Context& cx, Value, std::span<const Value>) {
  return kind_object(cx, ObjectKind::WorkerDomainObject, cx.avm2.classes().worker_domain);
}

Result<Value> create_worker(Context& cx, Value, std::span<const Value> args) {
  return make_placeholder(cx, args, "flash.system.WorkerDomain", "createWorker", "swf", ObjectKind::WorkerObject,
                          cx.avm2.classes().worker);
}

}  // namespace worker_domain

// The script never learns whether the host handled the command.
Result<Value> fscommand(Context& cx, Value, std::span<const Value> args) {
  const AvmString command = OSTREL_TRY(text_argument(cx, arg(args, 0)));
  const AvmString arguments = OSTREL_TRY(text_argument(cx, arg(args, 1)));
  if (!cx.player) return Value();
  if (!cx.player->external_interface().offer_fs_command(command.as_wstr(), arguments.as_wstr()))
    base::log::warn(kLogTarget, "Unknown FSCommand: {}", command.as_wstr().to_utf8_lossy().view());
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::system
