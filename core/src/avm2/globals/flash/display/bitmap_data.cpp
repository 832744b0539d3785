// flash.display::BitmapData natives: construction, the properties, single
// pixels, and pixel rectangles as bytes and as vectors of colours.
#include "core/avm2/globals/bitmap_data.hpp"

#include "bitmap_data_support.hpp"
#include "display_object_support.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/bitmap/pixel.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune::avm2::globals::flash::display::bitmap_data {

namespace {

// The character SymbolClass bound to the class itself (not to a superclass).
struct OwnSymbol {
  // Together with the character's bitmap, this id is what init hands to decode_symbol.
  std::uint16_t id = 0;
  const Character* character = nullptr;
};
// Walks the symbol links and accepts one only when its class is exactly cls, so a subclass of a
// linked class finds nothing and init builds it from its arguments. A link whose movie is gone, or
// whose id has no character in that movie's library, is passed over and the search goes on.
std::optional<OwnSymbol> own_symbol(Context& cx, gc::Gc<Class> cls) {
  if (!cx.player) return std::nullopt;
  for (const ClassSymbol& symbol : cx.avm2.movie_links.class_symbols) {
    if (symbol.cls != cls) continue;
    // The link does not keep its movie alive, so it has to be locked before the library lookup.
    // The lock ends with this pass of the loop, and the character handed back is a plain borrowed
    // pointer.
    const auto movie = symbol.movie.lock();
    const auto* library = movie ? cx.player->library().library_for_movie(movie) : nullptr;
    if (const Character* character = library ? library->character_by_id(symbol.id) : nullptr)
      return OwnSymbol{symbol.id, character};
  }
  return std::nullopt;
}

// The store of a receiver that must not be disposed (#2015); none for a
// receiver of another kind.
Result<std::optional<BitmapDataWrapper>> live_store(Context& cx, const Value& receiver) {
  return target(cx, receiver, WhenDisposed::Throws);
}

// getPixel and getPixel32: the colour read at two int arguments.
using PixelRead = std::uint32_t (*)(BitmapContext&, BitmapDataWrapper, std::uint32_t, std::uint32_t);
// The receiver is checked before the coordinates are converted, so a disposed store is reported
// ahead of a bad coordinate. The two natives differ only in the operation passed as read.
Result<Value> read_pixel(Context& cx, const Value& receiver, std::span<const Value> args, PixelRead read) {
  const auto store = OSTREL_TRY(live_store(cx, receiver));
  if (!store) return Value();
  const PixelAt at = OSTREL_TRY(pixel_at(cx, args));
  BitmapContext context = bitmap_context(cx);
  // Boxed as unsigned because a colour can use the top bit: 0xFF000000 has to reach the script as
  // 4278190080, not as a negative int.
  return Value::from_u32(read(context, *store, at.x, at.y));
}

// setPixel and setPixel32: a uint colour written at two int arguments.
using PixelWrite = void (*)(BitmapContext&, BitmapDataWrapper, std::uint32_t, std::uint32_t, std::uint32_t);
// The parameters when and colour_of carry what differs between the two natives besides the
// operation: how a disposed receiver is treated, and the channel order the operation expects.
// Every argument is converted before the write, so a failed conversion leaves the pixel as it was.
Result<Value> write_pixel(Context& cx, const Value& receiver, std::span<const Value> args, WhenDisposed when,
                          PixelWrite write, std::uint32_t (*colour_of)(std::uint32_t)) {
  const auto store = OSTREL_TRY(target(cx, receiver, when));
  if (!store) return Value();
  const PixelAt at = OSTREL_TRY(pixel_at(cx, args));
  const std::uint32_t colour = OSTREL_TRY(uint_arg(cx, args, 2));
  BitmapContext context = bitmap_context(cx);
  write(context, *store, at.x, at.y, colour_of(colour));
  return Value();
}

// The identity, so that write_pixel can call colour_of without testing for a missing function.
std::uint32_t as_given(std::uint32_t colour) { return colour; }
// setPixel's operation takes its colour in store order.
std::uint32_t in_store_order(std::uint32_t colour) { return kestrune::bitmap::swap_red_blue(colour); }

// A ByteArray argument; #2007 naming it for null or any other value.
Result<ByteArrayObject> byte_array_arg(Context& cx, const Value& value, std::string_view name) {
  const auto array = ByteArrayObject::from(value);
  if (!array) return std::unexpected(null_parameter(cx, name));
  return *array;
}

// Runs a byte transfer over the array's storage, with its own position
// and byte order; the position is written back even when it fails.
template <class Transfer>
Result<void> with_byte_stream(Context& cx, ByteArrayObject array, Transfer transfer) {
  // This borrow stays in scope until the function returns, over both the transfer and the
  // write-back, so a transfer must not borrow the same array again.
  const auto storage = array->storage().borrow_mut(cx.mc, array.ptr);
  // The stream moves this local copy, which is wider than the stored 32-bit position.
  std::size_t position = storage->position;
  const base::Result<void, ops::Error> done = transfer(
      ops::ByteStream{storage->bytes, position, storage->endian == Endian::Big});
  // Capped before narrowing, since a position past 32 bits would otherwise wrap: 4294967304 would
  // be stored as 8. This has to come before the test of done, or a failed transfer would lose how
  // far it got.
  storage->position = static_cast<std::uint32_t>(std::min<std::size_t>(position, ByteArrayStorage::kMaxEnd));
  if (!done) return std::unexpected(transfer_error(cx, done.error()));
  return {};
}

// The pixels of a Rectangle argument written into the array at its position.
Result<void> pixels_into(Context& cx, BitmapDataWrapper store, const Value& rectangle, ByteArrayObject bytes) {
  // The rectangle is converted before with_byte_stream borrows the array, so no property of it is
  // read while the storage is held.
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, rectangle));
  BitmapContext context = bitmap_context(cx);
  return with_byte_stream(
      cx, bytes, [&](ops::ByteStream stream) { return ops::get_pixels_as_byte_array(context, store, rect, stream); });
}

}  // namespace

// Makes the object only; init attaches the store afterwards, either from a linked image or from a
// newly filled one.
Result<Object> bitmap_data_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(BitmapDataObject::allocate(cx, class_object));
}

// Takes one of two paths: a class linked to a bitmap character gets that image and its arguments
// are never converted, while any other class gets a filled store of the requested size. In both,
// attach is the last step, reached only once a store exists.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto object = BitmapDataObject::from(receiver);
  if (!object) return Value();
  // The class of the instance itself, which for an embedded image is the script's subclass and not
  // BitmapData.
  const gc::Gc<Class> cls = (*object)->instance_class();
  if (const auto symbol = own_symbol(cx, cls)) {
    const Character* character = symbol->character;
    if (character->tag == CharacterTag::Bitmap && character->bitmap) {
      // The image's size, whatever the arguments and the limits say; an
      // image that does not decode leaves the object empty and disposed.
      const auto store = bitmap_data_seam::decode_symbol(cx, symbol->id, *character->bitmap);
      // Returns before attach, so the object is left as the allocator made it.
      if (!store) return std::unexpected(invalid_bitmap_data(cx));
      object->attach(cx, *store);
      return Value();
    }
    // Only a warning: construction carries on below with the arguments, as for a class with no
    // link.
    base::log::warn(kLogTarget, "BitmapData subclass {} is associated with a non-bitmap symbol",
                    cls->name().to_qualified_name_text());
  }
  // A negative size turns into a huge unsigned one, -1 becoming 4294967295, and is judged in that
  // form by the limit check below.
  const auto width = static_cast<std::uint32_t>(OSTREL_TRY(int_arg(cx, args, 0)));
  const auto height = static_cast<std::uint32_t>(OSTREL_TRY(int_arg(cx, args, 1)));
  const bool transparent = arg(args, 2).coerce_to_boolean();
  const std::uint32_t fill = OSTREL_TRY(uint_arg(cx, args, 3));
  // Tested after all four arguments are converted, so a conversion error wins over a size error.
  // The limits depend on the SWF version of the root movie.
  if (!size_within_limits(width, height, cx.avm2.root_swf_version)) return std::unexpected(invalid_bitmap_data(cx));
  auto data = BitmapData::new_filled(cx.mc, width, height, transparent, fill);
  // Inside the limits the arena's budget may still refuse the pixels.
  if (!data) return std::unexpected(invalid_bitmap_data(cx));
  // The pixels are moved into a wrapper, the shared handle through which the other natives read
  // and write them.
  object->attach(cx, BitmapDataWrapper::make(cx.mc, std::move(*data)));
  return Value();
}

Result<Value> get_width(Context& cx, Value receiver, std::span<const Value>) {
  const auto store = OSTREL_TRY(live_store(cx, receiver));
  if (!store) return Value();
  return Value(static_cast<std::int32_t>(store->read()->width()));
}

Result<Value> get_height(Context& cx, Value receiver, std::span<const Value>) {
  const auto store = OSTREL_TRY(live_store(cx, receiver));
  if (!store) return Value();
  return Value(static_cast<std::int32_t>(store->read()->height()));
}

Result<Value> get_transparent(Context& cx, Value receiver, std::span<const Value>) {
  const auto store = OSTREL_TRY(live_store(cx, receiver));
  if (!store) return Value();
  return Value(store->read()->transparent());
}

// Uses store_of and not live_store, so unlike width and height it does not throw once the store is
// disposed; it then answers an empty rectangle.
Result<Value> get_rect(Context& cx, Value receiver, std::span<const Value>) {
  const auto store = store_of(receiver);
  if (!store) return Value();
  const auto data = store->read();
  return display_natives::new_rectangle(cx, 0, 0, data->width(), data->height());
}

// Empties the store in place and leaves it attached, so later calls still find a store and can
// tell that it is disposed. Calling it again raises no disposal error here.
Result<Value> dispose(Context& cx, Value receiver, std::span<const Value>) {
  if (const auto store = store_of(receiver)) store->write(cx.mc)->dispose();
  return Value();
}

// A disposed receiver yields an undefined value and no error; the invalid-bitmap error is kept for
// a copy that could not be made. The new object is built from the copied store alone, without the
// receiver's class.
Result<Value> clone(Context& cx, Value receiver, std::span<const Value>) {
  const auto store = store_of(receiver);
  if (!store || is_disposed(*store)) return Value();
  BitmapContext context = bitmap_context(cx);
  const auto copy = store->clone(context);
  if (!copy) return std::unexpected(invalid_bitmap_data(cx));
  return Value(BitmapDataObject::from_bitmap_data(cx, *copy));
}

// Changes are recorded as they are made, so there is nothing to hold back.
Result<Value> lock(Context&, Value, std::span<const Value>) { return Value(); }
// Any arguments are left unread.
Result<Value> unlock(Context&, Value, std::span<const Value>) { return Value(); }

Result<Value> get_pixel(Context& cx, Value receiver, std::span<const Value> args) {
  return read_pixel(cx, receiver, args, ops::get_pixel);
}

Result<Value> get_pixel32(Context& cx, Value receiver, std::span<const Value> args) {
  return read_pixel(cx, receiver, args, ops::get_pixel32);
}

// A disposed store has no pixels, so setPixel quietly changes nothing.
Result<Value> set_pixel(Context& cx, Value receiver, std::span<const Value> args) {
  // The swap exchanges the first and third colour bytes, so 0x112233 reaches the operation as
  // 0x332211.
  return write_pixel(cx, receiver, args, WhenDisposed::Proceeds, ops::set_pixel, in_store_order);
}

// Unlike set_pixel, this throws on a disposed receiver and hands the colour over unchanged,
// leaving any reordering to the operation.
Result<Value> set_pixel32(Context& cx, Value receiver, std::span<const Value> args) {
  return write_pixel(cx, receiver, args, WhenDisposed::Throws, ops::set_pixel32, as_given);
}

// Fills a new array on each call. Its position ends where the transfer left it, because nothing
// here rewinds it to 0.
Result<Value> get_pixels(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(live_store(cx, receiver));
  if (!store) return Value();
  if (arg(args, 0).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "rect"));
  const ByteArrayObject bytes = ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, {});
  OSTREL_TRY(pixels_into(cx, *store, arg(args, 0), bytes));
  return Value(bytes);
}

// Runs the same transfer as get_pixels, but into the script's own array, starting at that array's
// current position and using its byte order. A null rect is reported before a bad data argument.
Result<Value> copy_pixels_to_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(live_store(cx, receiver));
  if (!store) return Value();
  if (arg(args, 0).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "rect"));
  const ByteArrayObject bytes = OSTREL_TRY(byte_array_arg(cx, arg(args, 1), "data"));
  OSTREL_TRY(pixels_into(cx, *store, arg(args, 0), bytes));
  return Value();
}

// Here the arguments are tested before the receiver, and the store is taken with no disposal
// check, so a null rect or array is the first thing reported even on a disposed receiver.
Result<Value> set_pixels(Context& cx, Value receiver, std::span<const Value> args) {
  if (arg(args, 0).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "rect"));
  const ByteArrayObject bytes = OSTREL_TRY(byte_array_arg(cx, arg(args, 1), "inputByteArray"));
  const auto store = store_of(receiver);
  if (!store) return Value();
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 0)));
  BitmapContext context = bitmap_context(cx);
  // A failure is thrown only after with_byte_stream has stored the position, so the array shows
  // how far reading went.
  OSTREL_TRY(with_byte_stream(cx, bytes, [&](ops::ByteStream stream) {
    return ops::set_pixels_from_byte_array(context, *store, rect, stream);
  }));
  return Value();
}

Result<Value> get_vector(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(live_store(cx, receiver));
  if (!store) return Value();
  if (arg(args, 0).is_null_or_undefined()) return std::unexpected(null_parameter(cx, "rect"));
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 0)));
  BitmapContext context = bitmap_context(cx);
  const std::vector<std::uint32_t> colours = ops::get_vector(context, *store, rect);
  // Sized by what the vector holds, which is one Value for each colour: 10000 colours ask for
  // 10000 * sizeof(Value) bytes, not 40000.
  const std::size_t bytes = colours.size() * sizeof(Value);
  // Asking the budget first turns a refusal into a script error before the vector's storage is
  // allocated.
  if (!cx.mc.reserve(bytes)) return std::unexpected(transfer_error(cx, ops::Error::OutOfMemory));
  VectorStorage storage = VectorStorage::of_type(cx.avm2.class_defs().uint);
  storage.reserve(colours.size());
  for (const std::uint32_t colour : colours) storage.push(Value::from_u32(colour));
  return Value(VectorObject::from_vector(cx, std::move(storage)));
}

// Reads the rectangle as doubles and does its own clamping, where get_vector goes through
// rectangle_to_pixel_rect. Both null checks come before the receiver is looked at.
Result<Value> set_vector(Context& cx, Value receiver, std::span<const Value> args) {
  const Value rect = arg(args, 0);
  if (rect.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "rect"));
  // The parameter's name is spelt as the class's own error gives it.
  const auto vector = VectorObject::from(arg(args, 1));
  if (!vector) return std::unexpected(null_parameter(cx, "imputVector"));
  const auto store = store_of(receiver);
  if (!store) return Value();
  using display_natives::number_property;
  const double x = OSTREL_TRY(number_property(cx, rect, "x"));
  const double y = OSTREL_TRY(number_property(cx, rect, "y"));
  const double width = OSTREL_TRY(number_property(cx, rect, "width"));
  const double height = OSTREL_TRY(number_property(cx, rect, "height"));
  // Clamped in doubles to the store, then truncated (NaN is 0).
  const auto store_width = static_cast<double>(store->read()->width());
  const auto store_height = static_cast<double>(store->read()->height());
  // NaN has to be caught first: std::clamp would pass it through, and converting it to an unsigned
  // integer is undefined. With bounds 0 and 100, -5 gives 0, 7.9 gives 7 and infinity gives 100.
  const auto bound = [](double value, double low, double high) {
    if (std::isnan(value)) return 0u;
    return static_cast<std::uint32_t>(std::clamp(value, low, high));
  };
  const std::uint32_t x0 = bound(x, 0, store_width);
  const std::uint32_t y0 = bound(y, 0, store_height);
  // The sum is taken before truncation, so x = 1.6 with width 1.6 covers columns 1 and 2 (x1 = 3),
  // not just one. Using x0 as the low bound makes a negative width give an empty span: x = 10 with
  // width -3 ends at 10. The clamp's bounds stay in order because x0 never exceeds the store's
  // width.
  const std::uint32_t x1 = bound(x + width, x0, store_width);
  const std::uint32_t y1 = bound(y + height, y0, store_height);
  std::vector<double> colours;
  {
    // The inner block ends the hold on the vector's storage before the operation runs, which then
    // works on the copied doubles. Elements that are not numbers count as 0.
    const auto elements = vector->storage_ref();
    colours.reserve(elements->length());
    for (const Value& element : elements->elements())
      colours.push_back(element.is_integer()  ? static_cast<double>(element.as_integer())
                        : element.is_number() ? element.as_number()
                                              : 0.0);
  }
  BitmapContext context = bitmap_context(cx);
  // The number of colours is not compared with the region here; the operation reports a failure
  // through done.
  const auto done = ops::set_vector(context, *store, render::PixelRegion{x0, y0, x1, y1}, colours);
  if (!done) return std::unexpected(transfer_error(cx, done.error()));
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::bitmap_data
