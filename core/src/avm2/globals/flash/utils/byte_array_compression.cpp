// Natives of flash.utils::ByteArray: compress and uncompress over the whole
// buffer. A failure keeps the bytes, logs the codec's error and throws
// IOError #2058.
#include "avm2/globals/flash/utils/byte_array_support.hpp"
#include "base/log.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/byte_array.hpp"

namespace kestrune::avm2::globals::flash::utils::byte_array {

namespace {

// The algorithm argument: exactly "zlib", "deflate" or "lzma".
Result<Compression> algorithm_argument(Context& cx, std::span<const Value> args) {
  const Value value = args.empty() ? Value(AvmString::new_utf8(cx.mc, "zlib")) : args[0];
  const auto name = OSTREL_TRY(string_argument(cx, value));
  if (!name) return std::unexpected(null_parameter(cx, "algorithm"));
  const wstr::WStr text = name->as_wstr();
  if (text == wstr::WStr::from_latin1("zlib")) return Compression::Zlib;
  if (text == wstr::WStr::from_latin1("deflate")) return Compression::Deflate;
  if (text == wstr::WStr::from_latin1("lzma")) return Compression::Lzma;
  return std::unexpected(error::make_error(cx, ErrorId::DecompressionFailed));
}

// Replaces the bytes by a codec's result: the position goes to the end
// after compress, to 0 after uncompress. Nothing changes on a refusal.
Result<Value> replace_bytes(Context& cx, ByteArrayObject array, std::vector<std::uint8_t> result, bool at_end) {
  if (result.size() > ByteArrayStorage::kMaxEnd)
    return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::Range));
  if (result.size() > cx.avm2.byte_array_cap || !cx.mc.reserve(result.size()))
    return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::OutOfMemory));
  auto storage = storage_mut(cx, array);
  storage->bytes = std::move(result);
  storage->position = at_end ? storage->length() : 0;
  return Value();
}

}  // namespace

Result<Value> compress(Context& cx, Value receiver, std::span<const Value> args) {
  const Compression algorithm = OSTREL_TRY(algorithm_argument(cx, args));
  const ByteArrayObject array = self(receiver);
  auto result = compress_bytes(array->storage().borrow()->bytes, algorithm);
  if (!result) {
    base::log::warn(kLogTarget, "ByteArray.compress: {}", result.error());
    return std::unexpected(error::make_error(cx, ErrorId::DecompressionFailed));
  }
  return replace_bytes(cx, array, std::move(*result), true);
}

Result<Value> uncompress(Context& cx, Value receiver, std::span<const Value> args) {
  const Compression algorithm = OSTREL_TRY(algorithm_argument(cx, args));
  const ByteArrayObject array = self(receiver);
  const std::size_t cap = std::min<std::size_t>(cx.avm2.byte_array_cap, ByteArrayStorage::kMaxEnd + 1);
  auto result = decompress_bytes(array->storage().borrow()->bytes, algorithm, cap);
  if (!result) {
    base::log::warn(kLogTarget, "ByteArray.decompress: {}", result.error());
    return std::unexpected(error::make_error(cx, ErrorId::DecompressionFailed));
  }
  return replace_bytes(cx, array, std::move(*result), false);
}

}  // namespace kestrune::avm2::globals::flash::utils::byte_array
