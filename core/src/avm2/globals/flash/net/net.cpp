// navigateToURL and URLLoader.load: both turn the script's URLRequest into
// the navigator's request and hand it to the player.
#include <algorithm>
#include <string>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/url_request.hpp"
#include "core/runtime/stub.hpp"
#include "common/url.hpp"

namespace kestrune::avm2::globals::flash::net {

namespace {

namespace request_slots = as3_builtins::slots::flash::net::url_request;

Error null_parameter(Context& cx, std::string_view which) {
  const error_messages::ErrorArg args[] = {which};
  return error::make_error_with(cx, ErrorId::NullParameter, args);
}

// The coercion can fail, and that error is passed on. The UTF-8 step cannot: units that form no
// valid character are replaced.
Result<std::string> utf8_text(Context& cx, const Value& value) {
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  return text.as_wstr().to_utf8_lossy().into_string();
}

// A URLVariables object's enumerable properties, in enumeration order, as
// name and value texts.
Result<std::vector<std::pair<std::string, std::string>>> variables_of(Context& cx, Object variables) {
  std::vector<std::pair<std::string, std::string>> out;
  // Index 0 both starts the walk and marks its end, and each index found is handed back to get the
  // next. An error at any step drops the pairs gathered so far.
  for (std::uint32_t i = OSTREL_TRY(tobject::get_next_enumerant(cx, variables, 0)); i != 0;
       i = OSTREL_TRY(tobject::get_next_enumerant(cx, variables, i))) {
    const Value name = OSTREL_TRY(tobject::get_enumerant_name(cx, variables, i));
    const Value value = OSTREL_TRY(tobject::get_enumerant_value(cx, variables, i));
    // The name is converted in its own statement so that it comes before the value. As two
    // arguments of one call, the order would be unspecified in C++.
    std::string name_text = OSTREL_TRY(utf8_text(cx, name));
    out.emplace_back(std::move(name_text), OSTREL_TRY(utf8_text(cx, value)));
  }
  return out;
}

}  // namespace

// Reads the URLRequest's slots directly and settles every text before the player is involved, so a
// failed conversion starts no navigation.
Result<Value> navigate_to_url(Context& cx, Value, std::span<const Value> args) {
  const auto request = arg(args, 0).object();
  if (!request) return std::unexpected(null_parameter(cx, "request"));
  const Value window = arg(args, 1);
  // A missing window goes to the navigator as the text "null", not as an empty target.
  const std::string target = window.is_null_or_undefined() ? std::string("null") : OSTREL_TRY(utf8_text(cx, window));
  const Value url_value = (*request)->get_slot(request_slots::_url);
  if (url_value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "url"));
  std::string url = OSTREL_TRY(utf8_text(cx, url_value));
  const std::string method = OSTREL_TRY(utf8_text(cx, (*request)->get_slot(request_slots::_method)));
  // A method text that is not recognised falls back to Get instead of raising an error.
  NavigationVariables variables{navigation_method::from_method_str(method).value_or(NavigationMethod::Get), {}};
  const Value data = (*request)->get_slot(request_slots::_data);
  // URLVariables travel as separate pairs and leave the URL alone. Other data is turned into text
  // and joined to the URL whatever the method: "p?a=1" with data "b=2" gives "p?a=1&b=2".
  if (data.is_of_type(cx.avm2.classes().url_variables->inner_class())) {
    variables.values = OSTREL_TRY(variables_of(cx, *data.object()));
  } else if (!data.is_null_or_undefined()) {
    // A query the URL already has is kept whole: the data comes after "&".
    url::append_query(url, OSTREL_TRY(utf8_text(cx, data)));
  }
  if (cx.player) cx.player->navigate_to_url(url, target, variables);
  return Value();
}

// Keeps two lists, one from alias to class and one from class to alias. Both arguments are checked
// and the alias converted before either list changes, so an error leaves both as they were.
Result<Value> register_class_alias(Context& cx, Value, std::span<const Value> args) {
  const Value alias = arg(args, 0);
  if (alias.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "aliasName"));
  const auto class_object = ClassObject::from(arg(args, 1));
  if (!class_object) return std::unexpected(null_parameter(cx, "classObject"));
  const AvmString name = OSTREL_TRY(alias.coerce_to_string(cx));
  // Each map keeps the last entry made for a key.
  auto& by_alias = cx.avm2.alias_to_class_map;
  // Aliases match by their text, so two separate strings with equal content share one entry.
  const auto same_alias = std::find_if(by_alias.begin(), by_alias.end(),
                                       [&](const auto& entry) { return entry.first.as_wstr() == name.as_wstr(); });
  if (same_alias != by_alias.end()) {
    // Only this list's entry is replaced. After registering "a" for X and then for Y, "a" finds Y,
    // while the other list maps both X and Y to "a".
    same_alias->second = *class_object;
  } else {
    by_alias.emplace_back(name, *class_object);
  }
  auto& by_class = cx.avm2.class_to_alias_map;
  // The reverse list is keyed by the inner class, whereas the forward list stores the class object
  // that scripts get back.
  const gc::Gc<Class> cls = (*class_object)->inner_class();
  const auto same_class =
      std::find_if(by_class.begin(), by_class.end(), [&](const auto& entry) { return entry.first == cls; });
  if (same_class != by_class.end()) {
    same_class->second = name;
  } else {
    by_class.emplace_back(cls, name);
  }
  return Value();
}

// Finds what register_class_alias stored. An unknown alias is a ReferenceError carrying the name,
// not a null result.
Result<Value> get_class_by_alias(Context& cx, Value, std::span<const Value> args) {
  const Value alias = arg(args, 0);
  if (alias.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "aliasName"));
  const AvmString name = OSTREL_TRY(alias.coerce_to_string(cx));
  if (const auto found = class_alias_lookup(cx.avm2, name)) return Value(*found);
  const error_messages::ErrorArg which[] = {name};
  return std::unexpected(error::make_error_with(cx, ErrorId::ClassNotFound, ErrorClassRole::ReferenceError, which));
}

namespace xml_socket {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::net";

}  // namespace

// The domain a socket of this movie connects from: "localhost" for a movie
// read from a file or served from an address, the host name otherwise.
Result<Value> get_domain(Context& cx, Value, std::span<const Value>) {
  const auto movie = cx.player ? cx.player->root_movie() : nullptr;
  // Without a player or a root movie an empty text is parsed, so that case needs no branch of its
  // own. A failed parse is logged and answered with null, not thrown.
  const auto parsed = url::parse_absolute(movie ? movie->url : std::string());
  if (!parsed) {
    base::log::error(kLogTarget, "XMLSocket::connect: Unable to parse movie URL");
    return Value::null();
  }
  const std::string& host = parsed->host;
  // An empty host counts as an address and so becomes "localhost". The file scheme gives
  // "localhost" too, even if its URL names a host.
  const bool address = host.empty() || url::is_address_host(host);
  const std::string domain = parsed->scheme == "file" || address ? std::string("localhost") : host;
  return Value(AvmString::new_utf8(cx.mc, domain));
}

}  // namespace xml_socket

namespace object_encoding {

Result<Value> get_dynamic_property_writer(Context& cx, Value, std::span<const Value>) {
  if (cx.player) {
    cx.player->stub_tracker().encounter(Stub::avm2_getter("flash.net.ObjectEncoding", "dynamicPropertyWriter"));
  }
  return Value();
}

Result<Value> set_dynamic_property_writer(Context& cx, Value, std::span<const Value>) {
  if (cx.player) {
    cx.player->stub_tracker().encounter(Stub::avm2_setter("flash.net.ObjectEncoding", "dynamicPropertyWriter"));
  }
  return Value();
}

}  // namespace object_encoding

namespace url_loader {

// The request is converted before the receiver and player are looked at, so a bad request throws
// even when nothing can be loaded. The loader object goes along with the request, and load itself
// returns undefined.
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
