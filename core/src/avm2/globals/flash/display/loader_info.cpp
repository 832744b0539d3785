// The getters of flash.display::LoaderInfo: what one loaded movie or image
// tells its script, in each state of its load.
#include <arpa/inet.h>

#include <cstring>
#include <limits>

#include "display_object_support.hpp"
#include "common/url.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/display_object.hpp"
#include "core/avm2/globals/loader.hpp"
#include "core/avm2/loader_info_object.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/runtime/stub.hpp"
#include "swf/write/swf_file.hpp"

namespace kestrune::avm2::globals::flash::display::loader_info {

namespace {

// Answers the property reads of a LoaderInfo from its record and the movie that record holds.
// Getters built on with_loaded raise an error until the movie is loaded; those built on with_info
// answer in any state, with null, zero or an empty object where there is nothing to tell. Some are
// gated separately, by expose_content or init_event_fired, so one LoaderInfo may give its size
// while its content still reads null. The last getter goes the other way, from a display object to
// the LoaderInfo of its root.
constexpr std::string_view kClass = "flash.display.LoaderInfo";

void stub(Context& cx, Stub stub) {
  if (cx.player) cx.player->stub_tracker().encounter(std::move(stub));
}

// Counts of bytes: integers below 2^31, Numbers from there on.
Value count(std::uint64_t n) {
  // 2147483647 still goes out as an integer; 2147483648 would not fit one and becomes a double.
  if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    return Value(static_cast<std::int32_t>(n));
  return Value(static_cast<double>(n));
}

Value text(Context& cx, const std::string& s) { return Value(AvmString::new_utf8(cx.mc, s)); }

// `read` on the receiver's record; undefined for any other receiver.
template <class F>
Result<Value> with_info(const Value& receiver, F read) {
  // Getters that use this directly also dereference info->movie() before anything is loaded, so
  // the record must hold a movie in every state.
  const auto info = LoaderInfoObject::from(receiver);
  if (!info) return Value();
  return read(*info);
}

// `read` on the loaded movie; #2099 while nothing is loaded.
template <class F>
Result<Value> with_loaded(Context& cx, const Value& receiver, F read) {
  return with_info(receiver, [&](LoaderInfoObject info) -> Result<Value> {
    // The error is made before the callback runs, so a getter under with_loaded reports no stub
    // while nothing is loaded.
    if (!info->loaded()) return std::unexpected(error::make_error(cx, ErrorId::NotSufficientlyLoaded));
    return read(info, *info->movie());
  });
}

// Hosts agree as text, or as the same IPv4 or IPv6 address however written.
bool same_host(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto address = [](const std::string& host, int family, unsigned char* out) {
    std::string text = host;
    // A URL writes an IPv6 host in square brackets, which inet_pton does not accept; they are
    // stripped here, and a host without them is not taken as IPv6.
    if (family == AF_INET6) {
      if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
      text = text.substr(1, text.size() - 2);
    }
    return ::inet_pton(family, text.c_str(), out) == 1;
  };
  // Both hosts must parse in the same family. The buffers start as zeros because an IPv4 address
  // fills only 4 of the 16 bytes compared. [::1] and [0:0:0:0:0:0:0:1] come out equal.
  for (const int family : {AF_INET, AF_INET6}) {
    unsigned char first[16] = {}, second[16] = {};
    if (address(a, family, first) && address(b, family, second)) return std::memcmp(first, second, 16) == 0;
  }
  return false;
}

// The movie's url and the url of the movie that made the Loader share a
// host (scheme and port aside); true without a Loader.
bool hosts_agree(LoaderInfoObject info) {
  if (!info->loader) return true;
  const auto display = StageObject::display_object_of(Value(*info->loader));
  // The conditional yields a temporary pointer, whose life the reference extends to the end of the
  // function.
  const auto& loader_movie = display ? display->get().movie : nullptr;
  if (!loader_movie) return false;
  const auto own = url::parse_absolute(info->movie()->url);
  const auto other = url::parse_absolute(loader_movie->url);
  // A url that does not parse as absolute counts as disagreement, even if both movies have the
  // same one.
  if (!own || !other) return false;
  return same_host(own->host, other->host);
}

}  // namespace

// Bounds are in twips, 20 to a pixel: 0 to 11000 gives 550. The subtraction is done in 64 bits so
// that far-apart bounds cannot overflow.
Result<Value> get_width(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [](LoaderInfoObject, const SwfMovie& movie) -> Result<Value> {
    const auto& r = movie.header.header.stage_size;
    return Value(static_cast<double>(static_cast<std::int64_t>(r.x_max.value) - r.x_min.value) / 20.0);
  });
}

// Worked out like the width, from the y bounds: 0 to 8000 twips gives 400.
Result<Value> get_height(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [](LoaderInfoObject, const SwfMovie& movie) -> Result<Value> {
    const auto& r = movie.header.header.stage_size;
    return Value(static_cast<double>(static_cast<std::int64_t>(r.y_max.value) - r.y_min.value) / 20.0);
  });
}

// The rate is fixed point with 8 fraction bits, and 0.00390625 is 1/256: raw 6144 gives 24. The
// unsigned cast keeps raw values from 32768 up from reading as negative.
Result<Value> get_frame_rate(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [](LoaderInfoObject, const SwfMovie& movie) -> Result<Value> {
    const auto raw = static_cast<std::uint16_t>(movie.header.header.frame_rate.raw);
    return Value(static_cast<double>(raw) * 0.00390625);
  });
}

Result<Value> get_swf_version(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [](LoaderInfoObject, const SwfMovie& movie) -> Result<Value> {
    return Value(static_cast<std::int32_t>(movie.version()));
  });
}

// An ActionScript 3 movie that is treated as AVM1 reads 2, as does every movie that is not
// ActionScript 3.
Result<Value> get_action_script_version(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [](LoaderInfoObject, const SwfMovie& movie) -> Result<Value> {
    return Value(static_cast<std::int32_t>(movie.is_action_script_3() && !movie.treat_as_avm1 ? 3 : 2));
  });
}

// Reads false for any loaded movie and reports a stub; no hosts are compared here.
Result<Value> get_same_domain(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [&](LoaderInfoObject, const SwfMovie&) -> Result<Value> {
    display_natives::stub_getter(cx, kClass, "sameDomain");
    return Value(false);
  });
}

// Gives the same answer as parentAllowsChild, since both rest on hosts_agree, which has no
// direction.
Result<Value> get_child_allows_parent(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [&](LoaderInfoObject info, const SwfMovie&) -> Result<Value> {
    display_natives::stub_getter(cx, kClass, "childAllowsParent");
    return Value(hosts_agree(info));
  });
}

Result<Value> get_parent_allows_child(Context& cx, Value receiver, std::span<const Value>) {
  return with_loaded(cx, receiver, [&](LoaderInfoObject info, const SwfMovie&) -> Result<Value> {
    display_natives::stub_getter(cx, kClass, "parentAllowsChild");
    return Value(hosts_agree(info));
  });
}

// Uses with_info, so unlike sameDomain it answers before the load is done.
Result<Value> get_is_url_inaccessible(Context& cx, Value receiver, std::span<const Value>) {
  return with_info(receiver, [&](LoaderInfoObject) -> Result<Value> {
    display_natives::stub_getter(cx, kClass, "isURLInaccessible");
    return Value(false);
  });
}

// Counts the compressed length, the same measure bytesLoaded uses for images and data.
Result<Value> get_bytes_total(Context&, Value receiver, std::span<const Value>) {
  return with_info(receiver, [](LoaderInfoObject info) -> Result<Value> { return count(info->movie()->compressed_len); });
}

Result<Value> get_bytes_loaded(Context&, Value receiver, std::span<const Value>) {
  return with_info(receiver, [](LoaderInfoObject info) -> Result<Value> {
    const auto root = info->root();
    // With no root there is no clip to ask for progress: a data-only load counts as complete, any
    // other as not begun.
    if (!root) return count(info->data_only ? info->movie()->compressed_len : 0);
    // Only a movie clip can report a partial count; a bitmap below counts as whole, and any other
    // kind of root as 0.
    if (const auto clip = MovieClip::from(*root)) return count(kestrune::movie_clip::compressed_loaded_bytes(*clip));
    if (root->kind == DisplayObjectKind::Bitmap) return count(info->movie()->compressed_len);
    return count(0);
  });
}

Result<Value> get_url(Context& cx, Value receiver, std::span<const Value>) {
  return with_info(receiver, [&](LoaderInfoObject info) -> Result<Value> {
    // The url stays hidden until the content is exposed, although the record already has a movie.
    if (!info->expose_content) return Value::null();
    return text(cx, info->movie()->url);
  });
}

Result<Value> get_loader_url(Context& cx, Value receiver, std::span<const Value>) {
  return with_info(receiver, [&](LoaderInfoObject info) -> Result<Value> {
    const SwfMovie& movie = *info->movie();
    // Not gated like url. A movie without a loader_url reports its own url.
    return text(cx, movie.loader_url ? *movie.loader_url : movie.url);
  });
}

Result<Value> get_content(Context&, Value receiver, std::span<const Value>) {
  return with_info(receiver, [](LoaderInfoObject info) -> Result<Value> {
    if (!info->expose_content) return Value::null();
    const auto root = info->root();
    // An AVM1 button as root is withheld as null, even when the content is exposed.
    if (!root || root->kind == DisplayObjectKind::Avm1Button) return Value::null();
    return display_natives::script_object(root);
  });
}

Result<Value> get_content_type(Context& cx, Value receiver, std::span<const Value>) {
  return with_info(receiver, [&](LoaderInfoObject info) -> Result<Value> {
    // Null until the init event has fired, even if the type is already known; an Unknown type
    // stays null after it.
    if (!info->init_event_fired) return Value::null();
    switch (info->content_type) {
      case ContentType::Swf: return Value(AvmString::new_static(cx.mc, "application/x-shockwave-flash"));
      case ContentType::Jpeg: return Value(AvmString::new_static(cx.mc, "image/jpeg"));
      case ContentType::JpegXr: return Value(AvmString::new_static(cx.mc, "image/jpegxr"));
      case ContentType::Png: return Value(AvmString::new_static(cx.mc, "image/png"));
      case ContentType::Gif: return Value(AvmString::new_static(cx.mc, "image/gif"));
      case ContentType::Unknown: break;
    }
    return Value::null();
  });
}

Result<Value> get_parameters(Context& cx, Value receiver, std::span<const Value>) {
  return with_info(receiver, [&](LoaderInfoObject info) -> Result<Value> {
    // A new object is built on each read, so what a script changes on it does not show in the next
    // read. The values are always strings.
    const Object object = ScriptObject::new_object(cx);
    for (const auto& [name, value] : info->movie()->parameters)
      ScriptObject::set_dynamic_property(cx.mc, object, cx.interner.intern_wstr(cx.mc, wstr::from_utf8(name)),
                                         text(cx, value));
    return Value(object);
  });
}

Result<Value> get_application_domain(Context& cx, Value receiver, std::span<const Value>) {
  return with_info(receiver, [&](LoaderInfoObject info) -> Result<Value> {
    // Without a stage domain the answer is null, and no domain is looked up for the movie.
    if (!cx.avm2.stage_domain) return Value::null();
    const gc::Gc<Domain> domain = movie_domain(cx.avm2, info->movie());
    return Value(Object(DomainObject::from_domain(cx, cx.avm2.classes().application_domain, domain)));
  });
}

Result<Value> get_bytes(Context& cx, Value receiver, std::span<const Value>) {
  return with_info(receiver, [&](LoaderInfoObject info) -> Result<Value> {
    const auto root = info->root();
    // Null means nothing has arrived; a data-only load gives an empty ByteArray instead. Once a
    // root exists the code goes on, even if the movie is not yet loaded.
    if (!info->loaded() && !root) {
      if (!info->data_only) return Value::null();
      return Value(Object(ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, {})));
    }
    const SwfMovie& movie = *info->movie();
    // Without this, a movie with no data would come back as a bare header.
    if (movie.data.empty()) return Value(Object(ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, {})));
    // An image is reported as a stub, but its bytes are still built and returned below.
    if (root && root->kind == DisplayObjectKind::Bitmap)
      stub(cx, Stub::avm2_method(kClass, "bytes", StubText("with image")));
    auto file = OSTREL_TRY(rebuilt_file(cx, movie));
    return Value(Object(ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, std::move(file))));
  });
}

// Builds an uncompressed file out of a header and the movie's data: an empty movie is written, its
// closing tag cut off, the data appended and the length corrected. If the empty movie takes 23
// bytes and the data 100, the total is 23 - 2 + 100 = 121.
Result<std::vector<std::uint8_t>> rebuilt_file(Context& cx, const SwfMovie& movie) {
  swf::Header header = movie.header.header;
  // The data is appended as it stands, so the header must not announce compression.
  header.compression = swf::Compression::None;
  auto written = swf::write::write_swf(header, {});
  // The size test also protects the subtraction of 2 below from wrapping around.
  if (!written || written->size() < 2) base::fatal("Writing a movie header failed");
  std::vector<std::uint8_t> file = std::move(*written);
  // The data takes the place of the End tag the header ends with.
  const std::uint64_t total = file.size() - 2 + std::uint64_t{movie.data.size()};
  // The length field of a SWF header has 32 bits, so a larger total cannot be written and is an
  // error.
  if (total > 0xFFFF'FFFFu) return std::unexpected(error::make_error(cx, ErrorId::IndexOutOfBounds));
  // Cut, not resized: a resize of the cut length reads to GCC as a fill that may grow.
  file.erase(file.end() - 2, file.end());
  file.insert(file.end(), movie.data.begin(), movie.data.end());
  // The writer put the length of the empty movie in bytes 4 to 7. The real one replaces it, lowest
  // byte first: 121 becomes 79 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(total >> (8 * i));
  return file;
}

// A movie that no Loader made has none to give and reads null.
Result<Value> get_loader(Context&, Value receiver, std::span<const Value>) {
  return with_info(receiver, [](LoaderInfoObject info) -> Result<Value> {
    return info->loader ? Value(*info->loader) : Value::null();
  });
}

// Hands out what the record holds, not a new object per read as parameters does.
Result<Value> get_shared_events(Context&, Value receiver, std::span<const Value>) {
  return with_info(receiver, [](LoaderInfoObject info) -> Result<Value> { return Value(info->shared_events); });
}

Result<Value> get_uncaught_error_events(Context&, Value receiver, std::span<const Value>) {
  return with_info(receiver, [](LoaderInfoObject info) -> Result<Value> { return Value(info->uncaught_error_events); });
}

}  // namespace kestrune::avm2::globals::flash::display::loader_info

namespace kestrune::avm2::globals::flash::display::display_object_natives {

// An object without an AVM2 root reads null. Otherwise all objects under one root share the
// LoaderInfo of that root.
Result<Value> get_loader_info(Context& cx, Value receiver, std::span<const Value>) {
  return display_natives::read(receiver, [&](DisplayObject o) -> Value {
    const auto root = display_natives::avm2_root(o);
    if (!root) return Value::null();
    // The stage is no loaded clip; its LoaderInfo is kept on the AVM2 state and may not be set
    // yet.
    if (root->kind == DisplayObjectKind::Stage)
      return cx.avm2.stage_loader_info ? Value(*cx.avm2.stage_loader_info) : Value::null();
    const auto info = LoaderInfoObject::of_clip(*root);
    return info ? Value(Object(*info)) : Value::null();
  });
}

}  // namespace kestrune::avm2::globals::flash::display::display_object_natives
