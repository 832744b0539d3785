// The XML name test at the edges of its character classes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/avm2/e4x/is_xml_name.hpp"

namespace kestrune::avm2 {
namespace {

bool name_of(std::initializer_list<std::uint16_t> units) {
  const std::vector<std::uint16_t> wide(units);
  return e4x::is_xml_name::is_xml_name(wstr::WStr::from_wide(wide));
}

TEST(IsXmlName, NarrowNames) {
  struct Case {
    std::string_view text;
    bool name;
  };
  for (const Case& c :
       {Case{"a", true}, Case{"_a", true}, Case{"a-b.c", true}, Case{"a1", true}, Case{"Z_9", true}, Case{"1a", false},
        Case{"-a", false}, Case{".a", false}, Case{"a:b", false}, Case{":", false}, Case{"", false}, Case{"a b", false},
        Case{"\xE9", true}, Case{"a\xB7", true}, Case{"\xB7", false}, Case{"\xD7", false}, Case{"a\xF7", false}})
    EXPECT_EQ(e4x::is_xml_name::is_xml_name(wstr::WStr::from_latin1(c.text)), c.name) << c.text;
}

// First and last characters of ranges, and their neighbours outside.
TEST(IsXmlName, WideClassesAtTheirEdges) {
  struct Case {
    std::uint16_t c;
    bool start;   // may begin a name
    bool inside;  // may follow a letter
  };
  for (const Case& c : {Case{0x0131, true, true},   Case{0x0132, false, false}, Case{0x0386, true, true},
                        Case{0x0387, false, true},  // an extender, not a letter
                        Case{0x3007, true, true},   Case{0x4E00, true, true},   Case{0x9FA5, true, true},
                        Case{0x9FA6, false, false}, Case{0xAC00, true, true},   Case{0xD7A3, true, true},
                        Case{0xD7A4, false, false}, Case{0x0660, false, true},  Case{0x0F29, false, true},
                        Case{0x0F2A, false, false}, Case{0x0300, false, true},  Case{0x0345, false, true},
                        Case{0x0346, false, false}, Case{0x309A, false, true},  Case{0x309D, false, true},
                        Case{0x30FE, false, true},  Case{0x30FF, false, false}, Case{0x20AC, false, false},
                        Case{0xFFFF, false, false}}) {
    EXPECT_EQ(name_of({c.c}), c.start) << std::hex << c.c;
    EXPECT_EQ(name_of({'a', c.c}), c.inside) << std::hex << c.c;
  }
}

TEST(IsXmlName, SurrogatesNeverQualify) {
  EXPECT_FALSE(name_of({'a', 0xD800}));
  EXPECT_FALSE(name_of({'a', 0xDC00, 'b'}));
  // A pair stands for a character beyond the Basic Multilingual Plane.
  EXPECT_FALSE(name_of({'a', 0xD840, 0xDC00}));
  EXPECT_FALSE(name_of({0xD840, 0xDC00}));
}

}  // namespace
}  // namespace kestrune::avm2
