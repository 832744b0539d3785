/*
 * Loads and saves one product's settings as registry values under a key named after it. Loading
 * passes each raw value through decode_flag or decode_color, and a missing key or value, a wrong
 * type or a wrong size ends as an empty field rather than an error. Saving writes the fields that
 * are set and deletes the empty ones, so an absent value and an empty field mean the same in both
 * directions. Colors are kept as text, written by format_color and read by parse_color.
 */
#include "morvath_windows/registry_settings.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace morvath::windows {
namespace {

constexpr std::string_view kRegistrySettingsLog = "morvath_windows::settings";

namespace reg = platform::registry;

constexpr std::uint32_t type_code(reg::ValueType type) { return static_cast<std::uint32_t>(type); }

// The size of the code point picks one to four bytes: the lead byte takes the top bits and each
// later byte six more, so U+00E9 becomes 0xc3 0xa9.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// UTF-16 little-endian units (an odd last byte ignored), unpaired surrogates
// replaced by U+FFFD.
std::u32string decode_utf16le(const std::vector<std::uint8_t>& bytes) {
  std::u32string out;
  std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = unit(i);
    // A high surrogate counts as half of a pair only if a low one follows within the data. For
    // 0xd83d 0xde00 the sum is 0x10000 + 0xf400 + 0x200 = 0x1f600, and the second unit is then
    // skipped.
    if (u >= 0xd800 && u <= 0xdbff && i + 1 < units && unit(i + 1) >= 0xdc00 && unit(i + 1) <= 0xdfff) {
      out += static_cast<char32_t>(0x10000 + ((u - 0xd800) << 10) + (unit(i + 1) - 0xdc00));
      ++i;
    } else if (u >= 0xd800 && u <= 0xdfff) {
      out += U'\xfffd';
    } else {
      out += static_cast<char32_t>(u);
    }
  }
  return out;
}

// Deleting what is already gone is what we wanted.
base::Result<void, reg::Error> delete_if_present(reg::Key& key, std::string_view name) {
  auto deleted = key.delete_value(name);
  if (!deleted && deleted.error().kind == reg::ErrorClass::NotFound) return {};
  return deleted;
}

}  // namespace

std::string settings_key_path(std::string_view product) { return fmt::format("Software\\Morvath\\{}", product); }

std::optional<bool> decode_flag(const reg::RawValue& value) {
  // The size is checked before the type because both branches below index b[0] to b[3].
  if (value.data.size() != 4) return std::nullopt;
  const auto& b = value.data;
  std::uint32_t number = 0;
  if (value.type == type_code(reg::ValueType::Dword)) {
    // The top byte is widened first: it would otherwise promote to int, and 0x80 or more would
    // shift into the sign bit.
    number = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  } else if (value.type == type_code(reg::ValueType::DwordBigEndian)) {
    number = (static_cast<std::uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  } else {
    return std::nullopt;
  }
  // Any nonzero number is on, so a stored 2 reads as true just like 1.
  return number != 0;
}

std::optional<Rgb> decode_color(const reg::RawValue& value) {
  bool multi = value.type == type_code(reg::ValueType::MultiSz);
  if (value.type != type_code(reg::ValueType::Sz) && value.type != type_code(reg::ValueType::ExpandSz) && !multi) {
    return std::nullopt;
  }
  // Terminators at the end are dropped before parsing. Those left inside a MultiSz separate its
  // strings and become line breaks, while in the other two types they stay as they are.
  std::u32string units = decode_utf16le(value.data);
  while (!units.empty() && units.back() == U'\0') units.pop_back();
  std::string text;
  for (char32_t c : units) append_utf8(text, (multi && c == U'\0') ? U'\n' : static_cast<std::uint32_t>(c));
  return settings::parse_color(text);
}

Settings load_settings(std::string_view product) {
  Settings settings;
  auto key = reg::Key::open(settings_key_path(product), reg::Access::Read);
  if (!key) {
    // A key that does not exist just means nothing is stored, so it gives the defaults without a
    // warning.
    if (key.error().kind != reg::ErrorClass::NotFound) {
      base::log::warn(kRegistrySettingsLog, "Cannot read the settings ({}); using the defaults", key.error().message);
    }
    return settings;
  }
  // A value that is stored but does not decode is named in a warning, and the
  // field keeps its default, so a damaged store never changes what is shown
  // without a word.
  auto read = [&]<class T>(std::string_view name, std::optional<T> (*decode)(const reg::RawValue&),
                           std::string_view fallback) -> std::optional<T> {
    auto value = key->query(name);
    if (!value) return std::nullopt;
    std::optional<T> decoded;
    // A type code from kFirstInvalidType up skips the decoder and so ends in the warning below.
    if (value->type < reg::kFirstInvalidType) decoded = decode(*value);
    if (!decoded) {
      base::log::warn(kRegistrySettingsLog, "Setting {} cannot be read (type {}, {} bytes); using {}", name,
                      value->type, value->data.size(), fallback);
    }
    return decoded;
  };
  settings.seconds = read("Seconds", decode_flag, "the face's default");
  settings.glass = read("Glass", decode_flag, "the face's default");
  settings.background_color = read("BackgroundColor", decode_color, "the face's own background");
  return settings;
}

base::Result<void, reg::Error> save_settings(std::string_view product, const Settings& settings) {
  auto key = reg::Key::create(settings_key_path(product));
  if (!key) return std::unexpected(key.error());
  auto save_flag = [&](std::string_view name, std::optional<bool> flag) -> base::Result<void, reg::Error> {
    // An empty flag must remove the old value, or the next load would bring the earlier choice
    // back.
    if (flag) return key->set_dword(name, *flag ? 1 : 0);
    return delete_if_present(*key, name);
  };
  // Values are written one by one and the first failure returns, so those before it are already
  // stored and those after it are untouched.
  if (auto saved = save_flag("Seconds", settings.seconds); !saved) return saved;
  if (auto saved = save_flag("Glass", settings.glass); !saved) return saved;
  if (settings.background_color)
    return key->set_string("BackgroundColor", settings::format_color(*settings.background_color));
  return delete_if_present(*key, "BackgroundColor");
}

}  // namespace morvath::windows
