/*
 * Checks how css_name_to_property turns dashed style names into camel case, and what kind of
 * string it returns. A name with a dash comes back as a new owned string, one without as a view of
 * the caller's own units. Narrow input stays narrow and wide input stays wide.
 */
#include "core/html/css_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kestrune::html::style_sheet {
namespace {

wstr::WStr narrow(std::string_view latin1) { return wstr::WStr::from_latin1(latin1); }

TEST(CssNameToProperty, DashesBecomeCamelCase) {
  struct Case {
    std::string_view name;
    std::string_view property;
  };
  const Case cases[] = {
      {"font-family", "fontFamily"},
      {"text-align", "textAlign"},
      // Of two dashes in a row the second stays, and the unit after it keeps its case.
      {"text--align", "text-align"},
      {"-moz-thing", "MozThing"},
      {"trailing-", "trailing"},
      {"-", ""},
      {"font-9x", "font9x"},
      {"a-B", "aB"},
  };
  for (const Case& c : cases) {
    const wstr::MaybeOwned result = css_name_to_property(narrow(c.name));
    // Even "-", whose result is empty, counts as converted and is owned.
    EXPECT_TRUE(result.is_owned()) << c.name;
    EXPECT_EQ(result.view().display(), c.property) << c.name;
    EXPECT_FALSE(result.view().is_wide()) << c.name;
  }
}

TEST(CssNameToProperty, ANameWithoutADashIsTheSameUnits) {
  const wstr::WStr color = narrow("color");
  const wstr::MaybeOwned result = css_name_to_property(color);
  EXPECT_FALSE(result.is_owned());
  // The same pointer shows that nothing was copied, so the result is good only as long as the
  // units of the name.
  EXPECT_EQ(result.view().data(), color.data());
}

TEST(CssNameToProperty, AWideNameGivesAWideResult) {
  const std::u16string name = u"font-\u00e9t\u0101";
  const wstr::MaybeOwned result = css_name_to_property(wstr::WStr::from_wide(name));
  ASSERT_TRUE(result.view().is_wide());
  EXPECT_EQ(result.view(), wstr::WStr::from_wide(std::u16string_view(u"font\u00e9t\u0101")));
}

}  // namespace
}  // namespace kestrune::html::style_sheet
