/*
 * Turns the bodies of small asset, script and metadata tags into records, and prints file
 * attribute flags as text. Each reader takes its fields from the Reader in file order, so the
 * order of the calls is the layout of the tag. Strings and trailing data are borrowed from the
 * movie and stay undecoded. The export, import and symbol tags share read_asset_list for their id
 * and name pairs.
 */
#include "swf/asset_tags.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace swf {

// Names come out in table order, joined by " | ", as in "HAS_METADATA | USE_GPU". A set bit with
// no table entry adds nothing to the text.
std::string FileAttributes::debug() const {
  static constexpr std::pair<std::uint8_t, const char*> NAMES[] = {
      {USE_NETWORK_SANDBOX, "USE_NETWORK_SANDBOX"},
      {IS_ACTION_SCRIPT_3, "IS_ACTION_SCRIPT_3"},
      {HAS_METADATA, "HAS_METADATA"},
      {USE_GPU, "USE_GPU"},
      {USE_DIRECT_BLIT, "USE_DIRECT_BLIT"},
  };
  if (bits_ == 0) return "0x0";
  std::string out;
  for (const auto& [bit, name] : NAMES) {
    if ((bits_ & bit) == 0) continue;
    if (!out.empty()) out += " | ";
    out += name;
  }
  return out;
}

namespace read {

namespace {
// count x (u16 id, string).
Result<std::vector<ExportedAsset>> read_asset_list(Reader& reader) {
  std::uint16_t count = OSTREL_TRY(reader.read_u16());
  std::vector<ExportedAsset> assets;
  if (count == 0) return assets;
  // Each entry takes at least 3 bytes: reserve no more than the body can hold.
  assets.reserve(std::min<std::size_t>(count, reader.size() / 3));
  for (unsigned i = 0; i < count; ++i) {
    std::uint16_t id = OSTREL_TRY(reader.read_u16());
    assets.push_back(ExportedAsset{id, OSTREL_TRY(reader.read_str())});
  }
  return assets;
}
}  // namespace

Result<SetBackgroundColor> read_set_background_color(Reader& reader) {
  return SetBackgroundColor{OSTREL_TRY(reader.read_rgb())};
}

Result<FileAttributes> read_file_attributes(Reader& reader) {
  // The whole 32-bit word is consumed, but only the bits in MASK survive the narrowing to one
  // byte.
  std::uint32_t word = OSTREL_TRY(reader.read_u32());
  return FileAttributes(static_cast<std::uint8_t>(word & FileAttributes::MASK));
}

Result<Metadata> read_metadata(Reader& reader) { return Metadata{OSTREL_TRY(reader.read_str())}; }

Result<ScriptLimits> read_script_limits(Reader& reader) {
  // Checking for both u16 fields at once is what allows the unchecked dereferences below.
  if (reader.size() < 4) return std::unexpected(Error::eof());
  ScriptLimits limits;
  limits.max_recursion_depth = *reader.read_u16();
  limits.timeout_in_seconds = *reader.read_u16();
  return limits;
}

// An empty body is valid and gives a default Protect; otherwise a string must follow the reserved
// word.
Result<Protect> read_protect(Reader& reader) {
  if (reader.empty()) return Protect{};
  OSTREL_TRY(reader.read_u16());  // reserved
  return Protect{OSTREL_TRY(reader.read_str())};
}

Result<EnableDebugger> read_enable_debugger(Reader& reader) { return EnableDebugger{OSTREL_TRY(reader.read_str())}; }

// Gives the same record type as read_enable_debugger, so the result does not tell which tag it
// came from.
Result<EnableDebugger> read_enable_debugger_2(Reader& reader) {
  OSTREL_TRY(reader.read_u16());  // reserved
  return EnableDebugger{OSTREL_TRY(reader.read_str())};
}

Result<DebugId> read_debug_id(Reader& reader) {
  Bytes bytes = OSTREL_TRY(reader.read_exact(16));
  DebugId id;
  // The 16 bytes are copied, so the id does not depend on the movie's bytes staying alive.
  std::copy(bytes.begin(), bytes.end(), id.id.begin());
  return id;
}

Result<EnableTelemetry> read_enable_telemetry(Reader& reader) {
  OSTREL_TRY(reader.read_u16());  // reserved
  // Nothing after the reserved word is accepted and gives a default record; anything more is read
  // as one 32-byte slice.
  if (reader.empty()) return EnableTelemetry{};
  return EnableTelemetry{OSTREL_TRY(reader.read_slice(32))};
}

Result<ProductInfo> read_product_info(Reader& reader) {
  // 26 is 4 + 4 + 1 + 1 + 8 + 8, the widths of the fields read below. A new field must raise it,
  // since those reads are dereferenced unchecked.
  if (reader.size() < 26) return std::unexpected(Error::eof());
  ProductInfo info;
  info.product_id = *reader.read_u32();
  info.edition = *reader.read_u32();
  info.major_version = *reader.read_u8();
  info.minor_version = *reader.read_u8();
  info.build_number = *reader.read_u64();
  info.compilation_date = *reader.read_u64();
  return info;
}

Result<NameCharacter> read_name_character(Reader& reader) {
  std::uint16_t id = OSTREL_TRY(reader.read_u16());
  return NameCharacter{id, OSTREL_TRY(reader.read_str())};
}

Result<ExportAssets> read_export_assets(Reader& reader) { return ExportAssets{OSTREL_TRY(read_asset_list(reader))}; }

Result<ImportAssets> read_import_assets(Reader& reader) {
  SwfStr url = OSTREL_TRY(reader.read_str());
  return ImportAssets{url, OSTREL_TRY(read_asset_list(reader))};
}

Result<ImportAssets> read_import_assets_2(Reader& reader) {
  SwfStr url = OSTREL_TRY(reader.read_str());
  // This word sits between the URL and the list; left unread, it would be taken for the asset
  // count.
  OSTREL_TRY(reader.read_u16());  // reserved, not examined
  return ImportAssets{url, OSTREL_TRY(read_asset_list(reader))};
}

Result<SymbolClass> read_symbol_class(Reader& reader) { return SymbolClass{OSTREL_TRY(read_asset_list(reader))}; }

// The action bytes are handed on as they are, and an empty body gives an empty slice.
Result<DoAction> read_do_action(Reader& reader) { return DoAction{reader.read_rest()}; }

Result<DoInitAction> read_do_init_action(Reader& reader) {
  std::uint16_t id = OSTREL_TRY(reader.read_u16());
  return DoInitAction{id, reader.read_rest()};
}

Result<DoAbc> read_do_abc(Reader& reader) { return DoAbc{reader.read_rest()}; }

Result<DoAbc2> read_do_abc_2(Reader& reader) {
  DoAbc2 abc;
  // Flag bits other than LAZY_INITIALIZE are dropped here. The name has to be read before
  // read_rest, which takes everything that is left.
  abc.flags = OSTREL_TRY(reader.read_u32()) & DoAbc2::LAZY_INITIALIZE;
  abc.name = OSTREL_TRY(reader.read_str());
  abc.data = reader.read_rest();
  return abc;
}

Result<DefineBinaryData> read_define_binary_data(Reader& reader) {
  // 6 covers the u16 id and the 4 reserved bytes, so a body of exactly 6 bytes gives empty data.
  if (reader.size() < 6) return std::unexpected(Error::eof());
  DefineBinaryData data;
  data.id = *reader.read_u16();
  OSTREL_TRY(reader.skip(4));  // reserved, not examined
  data.data = reader.read_rest();
  return data;
}

Result<DefineScalingGrid> read_define_scaling_grid(Reader& reader) {
  std::uint16_t id = OSTREL_TRY(reader.read_u16());
  return DefineScalingGrid{id, OSTREL_TRY(reader.read_rectangle())};
}

}  // namespace read
}  // namespace swf
