/*
 * Builds a Request from the slots of a script-side request object: URL, method, headers and the
 * data to send. The slots are read in that order, and each text conversion may run script code and
 * fail; the first failure is returned and the partly built Request is dropped. The method decides
 * where the data goes: a POST carries it as the body, while the other case adds it to the URL.
 */
#include "core/avm2/url_request.hpp"

#include <algorithm>
#include <string>

#include "as3_builtins/slots.hpp"
#include "common/url.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/system_classes.hpp"

namespace kestrune::avm2 {

namespace {

namespace request_slots = as3_builtins::slots::flash::net::url_request;
namespace header_slots = as3_builtins::slots::flash::net::url_request_header;

// A field's text as UTF-8, unpaired surrogates read as U+FFFD.
Result<std::string> utf8_text(Context& cx, const Value& value) {
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  return text.as_wstr().to_utf8_lossy().into_string();
}

// A name given twice keeps its first place and takes the later value.
void set_header(std::vector<std::pair<std::string, std::string>>& headers, std::string name, std::string value) {
  // Names match exactly, letter case included, so "Accept" and "accept" stay two entries.
  const auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
  if (same != headers.end()) {
    same->second = std::move(value);
  } else {
    headers.emplace_back(std::move(name), std::move(value));
  }
}

// The URLRequestHeader elements of the array, in index order; holes and
// other values are skipped.
Result<std::vector<std::pair<std::string, std::string>>> headers_of(Context& cx, const Value& list) {
  std::vector<std::pair<std::string, std::string>> headers;
  const auto array = ArrayObject::from(list);
  // A value that is not an array, null included, means no headers rather than an error.
  if (!array) return headers;
  // The length is read again on each pass because converting a name or value to text may run
  // script code that resizes the array.
  for (std::uint64_t i = 0; i < (*array)->storage().borrow()->length(); ++i) {
    const std::optional<Value> element = array_object::get_element(*array, i);
    if (!element || !element->is_of_type(cx.avm2.class_defs().url_request_header)) continue;
    const auto header = element->object();
    if (!header) continue;
    std::string name = OSTREL_TRY(utf8_text(cx, (*header)->get_slot(header_slots::_name)));
    std::string value = OSTREL_TRY(utf8_text(cx, (*header)->get_slot(header_slots::_value)));
    set_header(headers, std::move(name), std::move(value));
  }
  return headers;
}

}  // namespace

Result<Request> request_from_url_request(Context& cx, Object request) {
  const Value url = request->get_slot(request_slots::_url);
  // Must come before the conversion to text, which would turn null into the string "null" and
  // request that as a URL.
  if (url.is_null_or_undefined()) {
    const error_messages::ErrorArg which[] = {std::string_view("url")};
    return std::unexpected(error::make_error_with(cx, ErrorId::NullParameter, which));
  }
  Request out;
  out.url = OSTREL_TRY(utf8_text(cx, url));
  const std::string method = OSTREL_TRY(utf8_text(cx, request->get_slot(request_slots::_method)));
  out.headers = OSTREL_TRY(headers_of(cx, request->get_slot(request_slots::_request_headers)));
  // The method setter admits only the two names.
  out.method = navigation_method::from_method_str(method).value_or(NavigationMethod::Get);
  const Value data = request->get_slot(request_slots::_data);
  if (data.is_null_or_undefined()) return out;
  if (out.method == NavigationMethod::Post) {
    const std::string content_type = OSTREL_TRY(utf8_text(cx, request->get_slot(request_slots::_content_type)));
    std::vector<std::uint8_t> body;
    const auto object = data.object();
    if (const auto bytes = object ? ByteArrayObject::as_bytearray(*object) : std::nullopt) {
      // The bytes go out as they are; the text path below would re-encode them.
      body = (*bytes)->storage().borrow()->bytes;
    } else {
      const std::string text = OSTREL_TRY(utf8_text(cx, data));
      body.assign(text.begin(), text.end());
    }
    // An empty body stays unset and its content type is dropped with it.
    if (!body.empty()) out.body = std::pair(std::move(body), content_type);
    return out;
  }
  url::append_query(out.url, OSTREL_TRY(utf8_text(cx, data)));
  return out;
}

}  // namespace kestrune::avm2
