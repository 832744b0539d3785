// navigateToURL and URLLoader.load: both turn the script's URLRequest into
// the navigator's request and hand it to the player.
#include <string>

#include "as3_builtins/slots.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/url_request.hpp"
#include "common/url.hpp"

namespace kestrune::avm2::globals::flash::net {

namespace {

namespace request_slots = as3_builtins::slots::flash::net::url_request;

Error null_parameter(Context& cx, std::string_view which) {
  const error_messages::ErrorArg args[] = {which};
  return error::make_error_with(cx, ErrorId::NullParameter, args);
}

Result<std::string> utf8_text(Context& cx, const Value& value) {
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  return text.as_wstr().to_utf8_lossy().into_string();
}

// A URLVariables object's enumerable properties, in enumeration order, as
// name and value texts.
Result<std::vector<std::pair<std::string, std::string>>> variables_of(Context& cx, Object variables) {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::uint32_t i = OSTREL_TRY(tobject::get_next_enumerant(cx, variables, 0)); i != 0;
       i = OSTREL_TRY(tobject::get_next_enumerant(cx, variables, i))) {
    const Value name = OSTREL_TRY(tobject::get_enumerant_name(cx, variables, i));
    const Value value = OSTREL_TRY(tobject::get_enumerant_value(cx, variables, i));
    std::string name_text = OSTREL_TRY(utf8_text(cx, name));
    out.emplace_back(std::move(name_text), OSTREL_TRY(utf8_text(cx, value)));
  }
  return out;
}

}  // namespace

Result<Value> navigate_to_url(Context& cx, Value, std::span<const Value> args) {
  const auto request = arg(args, 0).object();
  if (!request) return std::unexpected(null_parameter(cx, "request"));
  const Value window = arg(args, 1);
  const std::string target = window.is_null_or_undefined() ? std::string("null") : OSTREL_TRY(utf8_text(cx, window));
  const Value url_value = (*request)->get_slot(request_slots::_url);
  if (url_value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "url"));
  std::string url = OSTREL_TRY(utf8_text(cx, url_value));
  const std::string method = OSTREL_TRY(utf8_text(cx, (*request)->get_slot(request_slots::_method)));
  NavigationVariables variables{navigation_method::from_method_str(method).value_or(NavigationMethod::Get), {}};
  const Value data = (*request)->get_slot(request_slots::_data);
  if (data.is_of_type(cx.avm2.classes().url_variables->inner_class())) {
    variables.values = OSTREL_TRY(variables_of(cx, *data.object()));
  } else if (!data.is_null_or_undefined()) {
    // A query the URL already has is kept whole: the data comes after "&".
    url::append_query(url, OSTREL_TRY(utf8_text(cx, data)));
  }
  if (cx.player) cx.player->navigate_to_url(url, target, variables);
  return Value();
}

namespace url_loader {

Result<Value> load(Context& cx, Value receiver, std::span<const Value> args) {
  const auto request = arg(args, 0).object();
  if (!request) return std::unexpected(null_parameter(cx, "request"));
  Request converted = OSTREL_TRY(request_from_url_request(cx, *request));
  const auto loader = receiver.object();
  if (loader && cx.player) cx.player->spawn_url_loader(*loader, std::move(converted));
  return Value();
}

}  // namespace url_loader

}  // namespace kestrune::avm2::globals::flash::net
