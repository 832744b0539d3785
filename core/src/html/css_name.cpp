/*
 * Turns dashed style-sheet names into camel-case property names, as "font-size" into "fontSize";
 * names without a dash come back as given.
 */
#include "core/html/css_name.hpp"

namespace kestrune::html::style_sheet {

wstr::MaybeOwned css_name_to_property(wstr::WStr name) {
  constexpr std::uint16_t dash = '-';
  if (!name.find(dash)) return name;
  wstr::WString out = wstr::WString::with_capacity(name.len(), name.is_wide());
  bool after_dash = false;
  for (const std::uint16_t unit : name) {
    if (unit == dash && !after_dash) {
      after_dash = true;
    } else if (after_dash) {
      // A dash right after a dropped dash lands here and is kept: "a--b" gives "a-b".
      out.push_unit(unit >= 'a' && unit <= 'z' ? static_cast<std::uint16_t>(unit - 'a' + 'A') : unit);
      after_dash = false;
    } else {
      out.push_unit(unit);
    }
  }
  return out;
}

}  // namespace kestrune::html::style_sheet
