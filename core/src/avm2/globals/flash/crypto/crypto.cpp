// flash.crypto::generateRandomBytes: a new ByteArray of secure random bytes.
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/byte_array.hpp"

namespace kestrune::avm2::globals::flash::crypto {

namespace {

// Makes a ByteArray of the requested length and fills it from the operating system's random
// source. The count is checked before the array is made, and a failing source gives a script error
// in place of the array.
constexpr std::uint32_t kMaxCount = 1024;

// The operating system's secure random source; false when it fails.
bool fill_secure_random(std::span<std::uint8_t> out) {
#ifdef _WIN32
  // The null algorithm handle is valid only together with this flag; 0 is the success status.
  return BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
#else
  std::size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may deliver less than asked, so each round continues after the bytes already
    // filled. A call interrupted by a signal is repeated.
    const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(n);
  }
  return true;
#endif
}

}  // namespace

Result<Value> generate_random_bytes(Context& cx, Value, std::span<const Value> args) {
  const std::uint32_t count = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  // Accepts 1 to 1024. A script's -1 converts to 4294967295 and is refused here.
  if (count == 0 || count > kMaxCount)
    return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter, ErrorClassRole::Error));
  const Value made = OSTREL_TRY(Value(Object(cx.avm2.classes().byte_array)).construct({}, cx));
  const auto array = made.object() ? ByteArrayObject::from(*made.object()) : std::nullopt;
  if (!array) base::fatal("The ByteArray class made no ByteArray");
  auto storage = (*array)->storage().borrow_mut(cx.mc, array->ptr);
  // The length must be set first, as it sizes the bytes filled below.
  OSTREL_TRY(byte_array::check(cx, storage->set_length(count, byte_array::growth(cx))));
  if (!fill_secure_random(storage->bytes))
    return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter, ErrorClassRole::Error));
  return made;
}

}  // namespace kestrune::avm2::globals::flash::crypto
