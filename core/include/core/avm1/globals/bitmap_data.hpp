#pragma once
// flash.display.BitmapData: a script object whose native is a pixel store
// (core/bitmap/bitmap_data.hpp). Other classes that take a BitmapData
// argument (fills, filters, attached bitmaps) read the store through the two
// accessors here; the natives themselves are the class's own.
#include <optional>
#include <span>

#include "core/avm1/globals/declaration.hpp"
#include "core/bitmap/bitmap_data.hpp"

namespace kestrune::avm1::globals::bitmap_data {

// The store of an object whose native is a BitmapData, disposed or not;
// none for any other object or value.
std::optional<BitmapDataWrapper> store_of(Object object);
std::optional<BitmapDataWrapper> store_of(const Value& value);
// The same, for a store that is not disposed: what "a live BitmapData"
// means to every member that takes one.
std::optional<BitmapDataWrapper> live_store_of(const Value& value);

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::bitmap_data
