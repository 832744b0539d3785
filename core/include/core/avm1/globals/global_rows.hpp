#pragma once
// One row of the global environment: a built-in class, a plain object (a
// package or a singleton such as Math), a group of members of the global
// object, or a second name for an earlier row. The environment is made by
// walking the rows in order (global_table.hpp), so a row names everything
// about its entry: where it is installed, under which name and attributes,
// how its constructor answers a call and `new`, the class it extends, and its
// prototype and static tables.
//
// Rows refer to each other by path ("flash.geom", "XMLNode"): the path of a
// row is its holder's path, a dot and its name, or its name alone on the
// global object. The references are resolved and checked when the table
// compiles.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals {

using DeclarationTable = std::span<const Declaration> (*)();

enum class RowKind : std::uint8_t {
  // The static table's members go onto the holder itself.
  Members,
  // A plain object that inherits Object.prototype and holds the static table.
  Object,
  // A prototype holding the prototype table and a constructor holding the
  // static table.
  Class,
  // Object or Function: made together before every other row, since each
  // links to the other; the row only installs the constructor.
  Root,
  // The value of an earlier row, installed again under this row's name.
  Alias,
};

// How a class constructor answers a call and `new`.
enum class Construction : std::uint8_t {
  // `new` gives a plain object with the class prototype; a call gives undefined.
  Plain,
  // One native serves the call and `new`.
  Function,
  // `new` runs `construct`; a call runs `call`, or gives undefined without one.
  Native,
  // As Native, with the constructor and the prototype table of `filter`.
  Filter,
};

struct GlobalRow {
  RowKind kind = RowKind::Members;
  // The path of the row it is installed on; empty for the global object.
  std::string_view holder{};
  std::string_view name{};
  Attribute attributes = Attribute::None;
  Construction construction = Construction::Plain;
  NativeFunction construct = nullptr;
  NativeFunction call = nullptr;
  const bitmap_filter::FilterClass* filter = nullptr;
  // The path of the class whose prototype the class prototype inherits;
  // empty for Object.prototype.
  std::string_view super{};
  // The constructor links its prototype before its own `constructor`.
  bool links_first = false;
  DeclarationTable prototype = nullptr;
  DeclarationTable statics = nullptr;
  // The object, or the class prototype, becomes a broadcaster: an object
  // before its static table, a prototype after its prototype table.
  bool broadcaster = false;
  // The static table holds `initialize` and then the three broadcaster
  // functions every broadcaster of the environment shares.
  bool gives_broadcaster_functions = false;
  // Alias: the path of the row whose value it installs.
  std::string_view alias_of{};

  constexpr bool has_path(std::string_view path) const {
    if (kind == RowKind::Members) return false;
    if (holder.empty()) return path == name;
    return path.size() == holder.size() + 1 + name.size() && path.starts_with(holder) && path[holder.size()] == '.' &&
           path.ends_with(name);
  }
  constexpr bool makes_object() const {
    return kind == RowKind::Object || kind == RowKind::Class || kind == RowKind::Root;
  }
  constexpr bool makes_class() const { return kind == RowKind::Class || kind == RowKind::Root; }

  // Each returns a copy of the row with one field set. (Written out rather
  // than through a shared helper taking a lambda: clang 16 cannot evaluate
  // such a helper in the table's constant initialisation.)
  constexpr GlobalRow in(std::string_view path) const {
    GlobalRow r = *this;
    r.holder = path;
    return r;
  }
  constexpr GlobalRow extends(std::string_view path) const {
    GlobalRow r = *this;
    r.super = path;
    return r;
  }
  constexpr GlobalRow linking_first() const {
    GlobalRow r = *this;
    r.links_first = true;
    return r;
  }
  constexpr GlobalRow with_prototype(DeclarationTable t) const {
    GlobalRow r = *this;
    r.prototype = t;
    return r;
  }
  constexpr GlobalRow with_statics(DeclarationTable t) const {
    GlobalRow r = *this;
    r.statics = t;
    return r;
  }
  constexpr GlobalRow as_broadcaster() const {
    GlobalRow r = *this;
    r.broadcaster = true;
    return r;
  }
  constexpr GlobalRow giving_broadcaster_functions() const {
    GlobalRow r = *this;
    r.gives_broadcaster_functions = true;
    return r;
  }
};

namespace row {

// Members of the global object, applied in the table's order.
constexpr GlobalRow members(DeclarationTable table) { return {.kind = RowKind::Members, .statics = table}; }
constexpr GlobalRow root(std::string_view name, NativeFunction call, NativeFunction construct,
                         Attribute attributes = Attribute::None) {
  return {.kind = RowKind::Root, .name = name, .attributes = attributes, .construct = construct, .call = call};
}
constexpr GlobalRow plain_object(std::string_view name, Attribute attributes = Attribute::None,
                                 DeclarationTable statics = nullptr) {
  return {.kind = RowKind::Object, .name = name, .attributes = attributes, .statics = statics};
}
constexpr GlobalRow plain_class(std::string_view name, Attribute attributes = Attribute::None) {
  return {.kind = RowKind::Class, .name = name, .attributes = attributes};
}
constexpr GlobalRow function_class(std::string_view name, NativeFunction native,
                                   Attribute attributes = Attribute::None) {
  return {.kind = RowKind::Class,
          .name = name,
          .attributes = attributes,
          .construction = Construction::Function,
          .construct = native};
}
constexpr GlobalRow native_class(std::string_view name, NativeFunction construct, NativeFunction call = nullptr,
                                 Attribute attributes = Attribute::None) {
  return {.kind = RowKind::Class,
          .name = name,
          .attributes = attributes,
          .construction = Construction::Native,
          .construct = construct,
          .call = call};
}
constexpr GlobalRow filter_class(std::string_view name, const bitmap_filter::FilterClass& filter) {
  return {.kind = RowKind::Class, .name = name, .construction = Construction::Filter, .filter = &filter};
}
constexpr GlobalRow alias(std::string_view name, std::string_view of, Attribute attributes = Attribute::None) {
  return {.kind = RowKind::Alias, .name = name, .attributes = attributes, .alias_of = of};
}

}  // namespace row

inline constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

// The index of the row with this path, or kNoRow.
constexpr std::size_t row_index(std::span<const GlobalRow> rows, std::string_view path) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].has_path(path)) return i;
  return kNoRow;
}

// Every reference names an earlier row of the right kind, and no two rows
// share a path, so a walk in order always finds what a row needs.
constexpr bool rows_are_well_formed(std::span<const GlobalRow> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GlobalRow& r = rows[i];
    const auto earlier = [&](std::string_view path) {
      const std::size_t at = row_index(rows, path);
      return at < i ? at : kNoRow;
    };
    if (!r.holder.empty()) {
      const std::size_t h = earlier(r.holder);
      if (h == kNoRow || !rows[h].makes_object()) return false;
    }
    if (r.kind == RowKind::Members && (!r.holder.empty() || !r.statics)) return false;
    if (r.kind != RowKind::Members && r.name.empty()) return false;
    if (!r.super.empty()) {
      const std::size_t s = earlier(r.super);
      if (s == kNoRow || !rows[s].makes_class()) return false;
    }
    if (r.kind == RowKind::Alias) {
      const std::size_t a = earlier(r.alias_of);
      if (a == kNoRow || !rows[a].makes_object()) return false;
    }
    if (r.construction == Construction::Filter && !r.filter) return false;
    if (r.kind != RowKind::Members)
      for (std::size_t j = i + 1; j < rows.size(); ++j)
        if (rows[j].kind != RowKind::Members && rows[j].holder == r.holder && rows[j].name == r.name) return false;
  }
  return true;
}

}  // namespace kestrune::avm1::globals
