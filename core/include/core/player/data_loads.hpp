#pragma once
// Loads that read a text body into a script object: URL-encoded variables
// into a clip's object (loadVariables), the whole text to a LoadVars or XML
// object's onData, and a CSS document to a style sheet's parse and onLoad.
// Each is one task, fetched with the data-load purpose, that keeps its
// target alive while it runs and holds the player only to start the fetch
// and to deliver; none makes a record in the load table, none can be
// cancelled, and two loads on one object deliver independently.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/avm1/object.hpp"
#include "core/loader/collect_response.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {
struct UpdateContext;
}
namespace kestrune::avm1 {
class Activation;
}

namespace kestrune::data_loads {

// The fetch purpose of every load here.
inline constexpr std::uint8_t kDataLoadPurpose = 2;

// Every pair is set; the task ends with its fetch's error when it fails.
loader::LoaderTask spawn_form_loader(UpdateContext& context, avm1::Object target, Request request);
// The object hears onHTTPStatus and onData whatever happens.
loader::LoaderTask spawn_load_vars_loader(UpdateContext& context, avm1::Object target, Request request);
// The sheet's parse sees the text, its onLoad the outcome.
loader::LoaderTask spawn_stylesheet_loader(UpdateContext& context, avm1::Object target, Request request);

// Runs `f` in an activation named `name` on the root clip of the lowest
// occupied level, with that movie's version; with no level there is no
// movie left to hear the load, and nothing runs.
using LevelStep = std::function<loader::TaskResult(avm1::Activation&)>;
loader::TaskResult in_level_activation(UpdateContext& context, std::string_view name, const LevelStep& f);

// The delivery steps, each run in one update context.
// The body's pairs set on `target`, in order, until a set fails
// (Avm1Error); a clip's object then hears onData and the Data clip event.
loader::TaskResult deliver_form(UpdateContext& context, avm1::Object target,
                                const std::optional<std::string>& declared_encoding,
                                std::span<const std::uint8_t> body);
loader::TaskResult deliver_load_vars(UpdateContext& context, avm1::Object target, const loader::CollectResult& result);
loader::TaskResult deliver_style_sheet(UpdateContext& context, avm1::Object target,
                                       const loader::CollectResult& result);

}  // namespace kestrune::data_loads
