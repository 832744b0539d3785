/*
 * Checks how a table of global rows is searched by dotted path and which tables count as well
 * formed. A row's path is its holder's path followed by its own name, and holders, superclasses
 * and alias targets must come earlier in the table than the rows that refer to them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/avm1/globals/global_rows.hpp"

namespace kestrune::avm1::globals {
namespace {

using namespace row;

// An empty table is enough here: a members row must have a table function, whatever it returns.
std::span<const Declaration> no_members() { return {}; }

TEST(GlobalRows, PathsNameTheHolderThenTheRow) {
  constexpr GlobalRow rows[] = {
      plain_object("flash"),
      plain_object("geom").in("flash"),
      plain_class("Point").in("flash.geom"),
      members(no_members),
  };
  // Evaluated at compile time, so row_index must stay constexpr.
  static_assert(row_index(rows, "flash.geom.Point") == 2);
  EXPECT_EQ(row_index(rows, "flash.geom"), 1u);
  // Neither the last name alone nor part of a path matches; the whole path is needed.
  EXPECT_EQ(row_index(rows, "Point"), kNoRow);
  EXPECT_EQ(row_index(rows, "flash.geo"), kNoRow);
  EXPECT_EQ(row_index(rows, ""), kNoRow);  // a members row has no path
  EXPECT_TRUE(rows_are_well_formed(rows));
}

TEST(GlobalRows, ATableWithABrokenReferenceIsRejected) {
  struct Case {
    const char* what;
    std::vector<GlobalRow> rows;
  };
  // An alias cannot be a holder, even when it names an object. Two rows clash by path alone, so an
  // object and a class both called "Key" are rejected.
  const Case cases[] = {
      {"holder listed after its member", {plain_class("Point").in("geom"), plain_object("geom")}},
      {"holder that is no row", {plain_class("Point").in("geom")}},
      {"holder that makes no object", {plain_object("Math"), alias("a", "Math"), plain_class("Point").in("a")}},
      {"super listed after its subclass", {plain_class("XML").extends("XMLNode"), plain_class("XMLNode")}},
      {"super that is no class", {plain_object("Math"), plain_class("X").extends("Math")}},
      {"alias of a later row", {alias("textRenderer", "TextRenderer"), plain_class("TextRenderer")}},
      {"two rows with one path", {plain_object("Key"), plain_class("Key")}},
      {"filter class without its record",
       {GlobalRow{.kind = RowKind::Class, .name = "F", .construction = Construction::Filter}}},
      {"members without a table", {GlobalRow{.kind = RowKind::Members}}},
      {"a nameless class", {plain_class("")}},
  };
  for (const Case& c : cases) EXPECT_FALSE(rows_are_well_formed(c.rows)) << c.what;
  // The paths are "Key" and "a.Key", so the repeated name is no clash.
  const std::vector<GlobalRow> same_name_elsewhere = {plain_object("a"), plain_object("Key"),
                                                      plain_object("Key").in("a")};
  EXPECT_TRUE(rows_are_well_formed(same_name_elsewhere));
}

}  // namespace
}  // namespace kestrune::avm1::globals
