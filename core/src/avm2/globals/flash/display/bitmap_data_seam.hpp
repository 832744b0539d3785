#pragma once
// What the Bitmap natives need of the script BitmapData objects: the store
// behind one, the object of a store, a linked image symbol's store with its
// object, and the empty store. Kept to these few so that the BitmapData
// class itself can grow without the Bitmap side changing.
#include <optional>

#include "core/avm2/context.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/library/character.hpp"

namespace kestrune::avm2::bitmap_data_seam {

// The store of a script BitmapData object; none for any other value.
std::optional<BitmapDataWrapper> store_of(const Value& value);
// The store's script object, or null when it has none.
Value object_of(const BitmapDataWrapper& store);
// A new transparent store of the decoded pixels of character `id`'s image,
// with its script object. An image that does not decode (or is over the
// memory budget) gives the empty store and one error record.
BitmapDataWrapper from_symbol(Context& cx, std::uint16_t id, const BitmapCharacter& image);
// The same store without a script object; none (and one error record) for
// an image that does not decode or is over the memory budget.
std::optional<BitmapDataWrapper> decode_symbol(Context& cx, std::uint16_t id, const BitmapCharacter& image);
// 0 x 0, opaque, disposed, without a script object.
BitmapDataWrapper empty(gc::Mutation& mc);

}  // namespace kestrune::avm2::bitmap_data_seam
