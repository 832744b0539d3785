/*
 * Builds the text of a value with named fields, such as "(x=1, y=2)" for labels x and y, and "()"
 * when there are none.
 */
#include "core/avm1/globals/geometry_objects.hpp"

#include "base/fatal.hpp"

namespace kestrune::avm1::globals::geometry {

Result<AvmString> format_fields(Activation& activation, std::span<const std::string_view> labels,
                                std::span<const Value> values) {
  // The loop counts the values but also indexes the labels, so a shorter label span would be read
  // past its end.
  if (labels.size() != values.size()) base::fatal("format_fields: one label per value");
  wstr::WString out;
  out.push_str(wstr::WStr::from_latin1("("));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const AvmString text = OSTREL_TRY(values[i].to_string(activation));
    if (i > 0) out.push_str(wstr::WStr::from_latin1(", "));
    out.push_str(wstr::WStr::from_latin1(labels[i]));
    out.push_str(wstr::WStr::from_latin1("="));
    out.push_str(text.as_wstr());
  }
  out.push_str(wstr::WStr::from_latin1(")"));
  return AvmString::from_wstring(activation.mc(), std::move(out));
}

}  // namespace kestrune::avm1::globals::geometry
