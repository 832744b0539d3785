#pragma once
// Records of the asset, script and data tags: background colour, file
// attributes, metadata, script limits, protection and debugger tags, product
// info, names, exports, imports and symbol classes, AVM1 action blocks, ABC
// blocks, binary data and the scaling grid, with the readers that are called
// outside the tag reader too. Strings and data borrow the tag body.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

// The flag set of the FileAttributes tag (and of the movie header).
class FileAttributes {
public:
  static constexpr std::uint8_t USE_NETWORK_SANDBOX = 0x01;
  static constexpr std::uint8_t IS_ACTION_SCRIPT_3 = 0x08;
  static constexpr std::uint8_t HAS_METADATA = 0x10;
  static constexpr std::uint8_t USE_GPU = 0x20;
  static constexpr std::uint8_t USE_DIRECT_BLIT = 0x40;
  static constexpr std::uint8_t MASK = 0x79;

  constexpr FileAttributes() = default;
  constexpr explicit FileAttributes(std::uint8_t bits) : bits_(bits & MASK) {}
  constexpr std::uint8_t bits() const { return bits_; }
  constexpr bool contains(std::uint8_t flags) const { return (bits_ & flags) == flags; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool operator==(const FileAttributes&) const = default;
  // "USE_NETWORK_SANDBOX | IS_ACTION_SCRIPT_3"; "0x0" for the empty set.
  std::string debug() const;

private:
  std::uint8_t bits_ = 0;
};

struct ExportedAsset {
  std::uint16_t id = 0;
  SwfStr name;
};

struct ProductInfo {
  std::uint32_t product_id = 0;
  std::uint32_t edition = 0;
  std::uint8_t major_version = 0;
  std::uint8_t minor_version = 0;
  std::uint64_t build_number = 0;
  std::uint64_t compilation_date = 0;
  bool operator==(const ProductInfo&) const = default;
};

struct ScriptLimits {
  std::uint16_t max_recursion_depth = 0;
  std::uint16_t timeout_in_seconds = 0;
  bool operator==(const ScriptLimits&) const = default;
};

struct SetBackgroundColor {
  Color color;
};
struct Metadata {
  SwfStr text;
};
struct Protect {
  std::optional<SwfStr> password_hash;  // absent for an empty body
};
// Both EnableDebugger codes.
struct EnableDebugger {
  SwfStr password_hash;
};
struct DebugId {
  std::array<std::uint8_t, 16> id{};
};
struct EnableTelemetry {
  Bytes password_hash;  // empty, or 32 bytes
};
struct NameCharacter {
  std::uint16_t id = 0;
  SwfStr name;
};
struct ExportAssets {
  std::vector<ExportedAsset> assets;
};
// Both ImportAssets codes.
struct ImportAssets {
  SwfStr url;
  std::vector<ExportedAsset> imports;
};
struct SymbolClass {
  std::vector<ExportedAsset> classes;
};
struct DoAction {
  Bytes action_data;
};
struct DoInitAction {
  std::uint16_t id = 0;
  Bytes action_data;
};
struct DoAbc {
  Bytes data;
};
struct DoAbc2 {
  static constexpr std::uint32_t LAZY_INITIALIZE = 0x1;
  std::uint32_t flags = 0;  // only LAZY_INITIALIZE survives
  SwfStr name;
  Bytes data;
  bool is_lazy_initialize() const { return (flags & LAZY_INITIALIZE) != 0; }
};
struct DefineBinaryData {
  std::uint16_t id = 0;
  Bytes data;
};
struct DefineScalingGrid {
  std::uint16_t id = 0;
  Rectangle splitter_rect;
};

namespace read {
Result<SetBackgroundColor> read_set_background_color(Reader& reader);
Result<FileAttributes> read_file_attributes(Reader& reader);
Result<Metadata> read_metadata(Reader& reader);
Result<ScriptLimits> read_script_limits(Reader& reader);
Result<Protect> read_protect(Reader& reader);
Result<EnableDebugger> read_enable_debugger(Reader& reader);
Result<EnableDebugger> read_enable_debugger_2(Reader& reader);
Result<DebugId> read_debug_id(Reader& reader);
Result<EnableTelemetry> read_enable_telemetry(Reader& reader);
Result<ProductInfo> read_product_info(Reader& reader);
Result<NameCharacter> read_name_character(Reader& reader);
Result<ExportAssets> read_export_assets(Reader& reader);
Result<ImportAssets> read_import_assets(Reader& reader);
Result<ImportAssets> read_import_assets_2(Reader& reader);
Result<SymbolClass> read_symbol_class(Reader& reader);
Result<DoAction> read_do_action(Reader& reader);
Result<DoInitAction> read_do_init_action(Reader& reader);
Result<DoAbc> read_do_abc(Reader& reader);
Result<DoAbc2> read_do_abc_2(Reader& reader);
Result<DefineBinaryData> read_define_binary_data(Reader& reader);
Result<DefineScalingGrid> read_define_scaling_grid(Reader& reader);
}  // namespace read

}  // namespace swf
