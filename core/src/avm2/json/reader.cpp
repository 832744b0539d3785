// The JSON reader: the library's event reader (which keeps its own state on
// a heap stack, never the native one) drives a builder of our tree.
#include "core/avm2/json/reader.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <unordered_map>

namespace kestrune::avm2::json {

namespace {

// Past this many members an object looks its keys up in a hash map; below it
// a scan of the members is cheaper.
constexpr std::size_t kScanLimit = 8;

struct Frame {
  bool is_object = false;
  JsonArray array;
  JsonObject object;
  std::string key;
  std::unordered_map<std::string, std::size_t> index;

  void insert(JsonValue value) {
    if (!is_object) {
      array.push_back(std::move(value));
      return;
    }
    if (auto found = find(key)) {
      object[*found].second = std::move(value);
      return;
    }
    if (!index.empty()) {
      index.emplace(key, object.size());
    } else if (object.size() == kScanLimit) {
      for (std::size_t i = 0; i < object.size(); ++i) index.emplace(object[i].first, i);
      index.emplace(key, object.size());
    }
    object.emplace_back(std::move(key), std::move(value));
  }

  std::optional<std::size_t> find(const std::string& k) const {
    if (!index.empty()) {
      const auto it = index.find(k);
      if (it == index.end()) return std::nullopt;
      return it->second;
    }
    for (std::size_t i = 0; i < object.size(); ++i)
      if (object[i].first == k) return i;
    return std::nullopt;
  }
};

class TreeBuilder {
public:
  using number_integer_t = std::int64_t;
  using number_unsigned_t = std::uint64_t;
  using number_float_t = double;
  using string_t = std::string;
  using binary_t = nlohmann::json::binary_t;

  bool null() { return value(JsonValue{JsonNull{}}); }
  bool boolean(bool b) { return value(JsonValue{b}); }
  bool number_integer(std::int64_t i) { return value(JsonValue{i}); }
  bool number_unsigned(std::uint64_t u) { return value(JsonValue{u}); }
  // The library refuses a float that overflows to infinity itself.
  bool number_float(double d, const std::string&) { return value(JsonValue{d}); }
  bool string(std::string& s) { return value(JsonValue{std::move(s)}); }
  bool binary(binary_t&) { return fail("binary value"); }

  bool start_object(std::size_t) { return open(true); }
  bool key(std::string& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { return fail(e.what()); }

  std::optional<JsonValue> root;
  std::string error;

private:
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool open(bool is_object) {
    if (frames_.size() >= kMaxNesting) return fail("nested too deep");
    frames_.emplace_back().is_object = is_object;
    return true;
  }
  bool close() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.is_object) return value(JsonValue{std::move(frame.object)});
    return value(JsonValue{std::move(frame.array)});
  }
  bool value(JsonValue v) {
    if (frames_.empty()) {
      root = std::move(v);
    } else {
      frames_.back().insert(std::move(v));
    }
    return true;
  }

  std::vector<Frame> frames_;
};

}  // namespace

base::Result<JsonValue, ReadError> read(std::string_view utf8_text) {
  // The library would skip a byte order mark; JSON text has none.
  if (utf8_text.starts_with("\xEF\xBB\xBF")) return std::unexpected(ReadError{"byte order mark"});
  TreeBuilder builder;
  const bool ok = nlohmann::json::sax_parse(utf8_text, &builder, nlohmann::json::input_format_t::json, true, false);
  if (!ok || !builder.root) return std::unexpected(ReadError{builder.error.empty() ? "no value" : builder.error});
  return std::move(*builder.root);
}

}  // namespace kestrune::avm2::json
