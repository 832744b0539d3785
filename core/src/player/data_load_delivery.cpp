// What each data load does with its body once it arrived: the steps run in
// an activation on the lowest level's root clip, with that movie's version.
#include <string>
#include <string_view>
#include <vector>

#include "base/log.hpp"
#include "common/url.hpp"
#include "core/avm1/action_queue.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/script_limits.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/loaded_text.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm1_context.hpp"

namespace kestrune::data_loads {

namespace charset = avm2::charset;

namespace {

// A body of millions of pairs reads the script clock and the memory budget
// this often, as long natives do.
constexpr std::size_t kPairsBetweenLimitChecks = 4096;

// The root clip of the lowest occupied level.
std::optional<DisplayObject> lowest_level(UpdateContext& context) {
  if (!context.display_stage || !context.display_stage->get().children) return std::nullopt;
  const auto& depths = context.display_stage->get().children->depth_list;
  if (depths.empty()) return std::nullopt;
  return depths.begin()->second;
}

AvmString key(avm1::Activation& activation, std::string_view name) {
  return AvmString::new_static(activation.context().mc, name);
}

// Result and errors of a script's handler do not concern the load.
void call_handler(avm1::Activation& activation, avm1::Object target, std::string_view name, avm1::Value arg) {
  const avm1::Value args[] = {arg};
  (void)target.call_method(activation, key(activation, name), args, avm1::ExecutionReason::Special);
}

// A failed fetch of a load whose object hears of it is logged first.
void log_failure(const loader::CollectResult& result, std::string_view kind) {
  if (result) return;
  base::log::error(loader::kLogTarget, "Error during {} load of {}: {}", kind, result.error().url,
                   result.error().error.text());
}

loader::Error avm1_failure(const avm1::Error& error) { return loader::Error::avm1_error(error.message()); }

avm1::Value text_value(avm1::Activation& activation, const std::u16string& text) {
  return avm1::Value(AvmString::new_wstr(activation.context().mc, wstr::WStr::from_wide(text)));
}

std::string utf8_of(const std::u16string& text) { return wstr::WStr::from_wide(text).to_utf8_lossy().into_string(); }

// The body as the form parser reads it: System.useCodepage decodes with the
// response's encoding or the detector's guess; a root movie of SWF 6 or
// later hands the bytes over untouched (a leading mark included); older
// movies read windows-1252. The marks override both decodings.
std::string form_text(UpdateContext& context, const std::optional<std::string>& declared_encoding,
                      std::span<const std::uint8_t> body) {
  if (context.system_info.use_codepage) {
    const charset::Encoding& encoding = declared_encoding ? charset::for_label(*declared_encoding)
                                                          : loaded_text::detect(body);
    return utf8_of(loaded_text::decode(body, encoding));
  }
  if (context.root_movie && context.root_movie->version() >= 6)
    return std::string(reinterpret_cast<const char*>(body.data()), body.size());
  return utf8_of(loaded_text::decode(body, charset::for_label("windows-1252")));
}

}  // namespace

loader::TaskResult in_level_activation(UpdateContext& context, std::string_view name, const LevelStep& f) {
  const auto level = lowest_level(context);
  if (!level) return {};
  avm1::PlayerContext player(context);
  avm1::Activation activation = avm1::clip_activation(player.get(), name, avm1::handle_of(*level),
                                                      display_object::swf_version(*level));
  return f(activation);
}

loader::TaskResult deliver_form(UpdateContext& context, avm1::Object target,
                                const std::optional<std::string>& declared_encoding,
                                std::span<const std::uint8_t> body) {
  const std::string text = form_text(context, declared_encoding, body);
  loader::TaskResult set = in_level_activation(context, "[Form Loader]", [&](avm1::Activation& activation) {
    loader::TaskResult result;
    std::size_t count = 0;
    url::for_each_form_pair(text, [&](std::string name, std::string value) {
      gc::Mutation& mc = activation.context().mc;
      avm1::Result<void> step = target.set(activation, AvmString::new_utf8_cow(mc, std::move(name)),
                                           avm1::Value(AvmString::new_utf8_cow(mc, std::move(value))));
      if (step && ++count % kPairsBetweenLimitChecks == 0) step = avm1::check_script_limits(activation.context());
      if (!step) result = std::unexpected(avm1_failure(step.error()));
      return step.has_value();
    });
    return result;
  });
  if (!set) return set;
  const auto clip = target.as_display_object();
  const auto movie_clip = clip ? MovieClip::from(avm1::display_object_of(*clip)) : std::nullopt;
  if (!movie_clip) return {};
  context.action_queue.queue_action(
      *clip, avm1::action_type::Method{target, AvmString::new_static(context.mc, "onData"), {}}, false);
  DisplayContext display = display_object::display_context(context);
  movie_clip->dispatch_clip_event(display, ClipEventKind::Data);
  return {};
}

loader::TaskResult deliver_load_vars(UpdateContext& context, avm1::Object target, const loader::CollectResult& result) {
  log_failure(result, "LoadVars");
  return in_level_activation(context, "[Loader]", [&](avm1::Activation& activation) -> loader::TaskResult {
    if (!result) {
      call_handler(activation, target, "onHTTPStatus", avm1::Value(static_cast<double>(result.error().error.status())));
      call_handler(activation, target, "onData", avm1::Value());
      return {};
    }
    const Bytes& body = result->body;
    const auto size = avm1::Value(static_cast<double>(body.size()));
    // _bytesLoaded keeps the value LoadVars.load gave it when nothing came.
    for (const std::string_view count : {"_bytesTotal", "_bytesLoaded"}) {
      if (count == "_bytesLoaded" && body.empty()) break;
      if (auto set = target.set(activation, key(activation, count), size); !set)
        return std::unexpected(avm1_failure(set.error()));
    }
    call_handler(activation, target, "onHTTPStatus", avm1::Value(static_cast<double>(result->status)));
    call_handler(activation, target, "onData",
                 body.empty() ? avm1::Value() : text_value(activation, loaded_text::decode(body, charset::utf8())));
    return {};
  });
}

loader::TaskResult deliver_style_sheet(UpdateContext& context, avm1::Object target,
                                       const loader::CollectResult& result) {
  log_failure(result, "AVM1 stylesheet");
  return in_level_activation(context, "[Loader]", [&](avm1::Activation& activation) -> loader::TaskResult {
    avm1::Value outcome(false);
    if (result) {
      const avm1::Value text[] = {text_value(activation, loaded_text::decode(result->body, charset::utf8()))};
      auto parsed = target.call_method(activation, key(activation, "parse"), text, avm1::ExecutionReason::Special);
      if (parsed) outcome = *parsed;
    }
    call_handler(activation, target, "onLoad", outcome);
    return {};
  });
}

}  // namespace kestrune::data_loads
