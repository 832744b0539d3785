/*
 * Turns the properties of a script object into name and value pairs and encodes them as form data
 * for a request. form_urlencode_object drives the rest: the method decides whether the encoded
 * text is added to the URL for Get or becomes the body for Post, and with no method the object is
 * not read at all.
 */
#include "core/avm1/form_values.hpp"

#include <fmt/format.h>

#include "common/url.hpp"

namespace kestrune::avm1 {

namespace {

std::string utf8(AvmString text) { return text.as_wstr().to_utf8_lossy().into_string(); }

bool is_unreserved(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '*' ||
         byte == '-' || byte == '.' || byte == '_';
}

void append_encoded(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      out.push_back(c);
    } else if (byte == ' ') {
      out.push_back('+');
    } else {
      // Encoding goes byte by byte over UTF-8, so é, stored as C3 A9, comes out as %C3%A9.
      fmt::format_to(std::back_inserter(out), "%{:02X}", byte);
    }
  }
}

}  // namespace

FormValues locals_into_form_values(Activation& activation, Object object) {
  FormValues values;
  for (const AvmString name : object.get_keys(activation, false)) {
    const Value value = object.get(activation, name).value_or(Value());
    // A failed conversion is not passed on to the caller; the text undefined takes its place and
    // the remaining properties are still collected.
    const auto text = value.to_string(activation);
    values.emplace_back(utf8(name), text ? utf8(*text) : std::string("undefined"));
  }
  return values;
}

namespace request {

std::string form_urlencode(const FormValues& values) {
  std::string out;
  for (const auto& [name, value] : values) {
    // After the first pair out holds at least an equals sign, so the separator is written
    // correctly even when names and values are empty.
    if (!out.empty()) out.push_back('&');
    append_encoded(out, name);
    out.push_back('=');
    append_encoded(out, value);
  }
  return out;
}

Request form_urlencode_object(Activation& activation, Object object, AvmString url,
                              std::optional<NavigationMethod> method) {
  Request request{.url = utf8(url)};
  if (!method) return request;
  std::string encoded = form_urlencode(locals_into_form_values(activation, object));
  if (*method == NavigationMethod::Get) {
    url::append_query(request.url, encoded);
  } else {
    request.method = NavigationMethod::Post;
    request.body.emplace(std::vector<std::uint8_t>(encoded.begin(), encoded.end()),
                         "application/x-www-form-urlencoded");
  }
  return request;
}

}  // namespace request

}  // namespace kestrune::avm1
