/*
 * Turns one decoded tag into a short text for the record listing. The public function visits the
 * tag's variant and picks a branch by record type at compile time, while the helpers above it
 * format the pieces that several records share, such as names, colours and rectangles. Record
 * types without a branch of their own fall through to the swf library's description, then to a
 * bare id, then to an empty string. Nothing is kept between calls, and bulky contents such as
 * bytecode are given by size.
 */
#include "describe.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "swf/definitions/describe.hpp"

namespace swfdump {

namespace {

std::string quoted(swf::SwfStr s) { return fmt::format("\"{}\"", s.view()); }

// Alpha comes last and is always written: red 0x33, green 0x66, blue 0x99 with alpha 0xff gives
// #336699ff.
std::string color(const swf::Color& c) { return fmt::format("#{:02x}{:02x}{:02x}{:02x}", c.r, c.g, c.b, c.a); }

// Values are raw twips, not pixels, with the x range first: a 550 by 400 pixel stage reads [0,
// 11000] x [0, 8000].
std::string rect(const swf::Rectangle& r) {
  return fmt::format("[{}, {}] x [{}, {}]", r.x_min.value, r.x_max.value, r.y_min.value, r.y_max.value);
}

// The four factors are converted from fixed point to plain numbers, while the translation stays in
// twips. A quarter turn therefore shows b=1, and a shift of 10 pixels tx=200.
std::string matrix(const swf::Matrix& m) {
  return fmt::format("a={} b={} c={} d={} tx={} ty={}", m.a.to_f64(), m.b.to_f64(), m.c.to_f64(), m.d.to_f64(),
                     m.tx.value, m.ty.value);
}

// Two assets with ids 1 and 5 give: 2 entries 1="a" 5="b". An empty list gives 0 entries.
std::string assets(const std::vector<swf::ExportedAsset>& list) {
  std::string out = fmt::format("{} entries", list.size());
  for (const auto& asset : list) out += fmt::format(" {}={}", asset.id, quoted(asset.name));
  return out;
}

// Optional fields are written only when the tag carries them, so a missing matrix can be told from
// an identity one. The pieces after the first begin with their own space, which lets them be left
// out freely.
std::string place_object(const swf::PlaceObject& po) {
  std::string out = fmt::format("version={} depth={}", po.version, po.depth);
  switch (po.action.kind) {
    case swf::PlaceObjectAction::Kind::Place: out += fmt::format(" place id={}", po.action.character_id); break;
    // Modify has no id to show, because it changes the object already at that depth.
    case swf::PlaceObjectAction::Kind::Modify: out += " modify"; break;
    case swf::PlaceObjectAction::Kind::Replace: out += fmt::format(" replace id={}", po.action.character_id); break;
  }
  if (po.matrix) out += " matrix(" + matrix(*po.matrix) + ")";
  if (po.color_transform) out += " color_transform";
  if (po.ratio) out += fmt::format(" ratio={}", *po.ratio);
  if (po.name) out += " name=" + quoted(*po.name);
  if (po.clip_depth) out += fmt::format(" clip_depth={}", *po.clip_depth);
  if (po.class_name) out += " class_name=" + quoted(*po.class_name);
  if (po.filters) out += fmt::format(" filters={}", po.filters->size());
  if (po.blend_mode) out += fmt::format(" blend_mode={}", swf::blend_mode_name(*po.blend_mode));
  if (po.background_color) out += " background=" + color(*po.background_color);
  if (po.clip_actions) {
    // The flags of all handlers together and the number of records; the handlers' code is not
    // listed here.
    out += fmt::format(" clip_actions(all={}, {} records)", po.clip_actions->all_event_flags.debug(),
                       po.clip_actions->records.size());
  }
  // Both this and the visibility are optional flags: the test is for presence, so a stored false
  // is still printed as cached=false.
  if (po.is_bitmap_cached) out += fmt::format(" cached={}", *po.is_bitmap_cached);
  if (po.is_visible) out += fmt::format(" visible={}", *po.is_visible);
  if (po.has_image) out += " has_image";
  if (po.amf_data) out += fmt::format(" amf_data={} bytes", po.amf_data->size());
  return out;
}

}  // namespace

std::string describe(const swf::Tag& tag) {
  // The lambda is instantiated once per record type. if constexpr drops the branches that do not
  // match, so a branch may use fields that other records lack. The explicit return type lets them
  // all, the empty one included, yield a string.
  return std::visit(
      [](const auto& record) -> std::string {
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, swf::SetBackgroundColor>) {
          return color(record.color);
        } else if constexpr (std::is_same_v<T, swf::FileAttributes>) {
          return record.debug();
        } else if constexpr (std::is_same_v<T, swf::PlaceObject>) {
          return place_object(record);
        } else if constexpr (std::is_same_v<T, swf::RemoveObject>) {
          // The character id is optional, since the newer form of the tag names the depth alone.
          return record.character_id ? fmt::format("depth={} id={}", record.depth, *record.character_id)
                                     : fmt::format("depth={}", record.depth);
        } else if constexpr (std::is_same_v<T, swf::FrameLabel>) {
          return quoted(record.label) + (record.is_anchor ? " anchor" : "");
        } else if constexpr (std::is_same_v<T, swf::DefineSceneAndFrameLabelData>) {
          std::string out;
          for (const auto& s : record.scenes) out += fmt::format(" scene {}@{}", quoted(s.name), s.offset);
          for (const auto& l : record.frame_labels) out += fmt::format(" label {}@{}", quoted(l.label), l.frame_num);
          // Each entry starts with a space, so the first one is cut off. The empty case must be
          // kept apart, because substr(1) throws on an empty string.
          return out.empty() ? out : out.substr(1);
        } else if constexpr (std::is_same_v<T, swf::SetTabIndex>) {
          return fmt::format("depth={} tab_index={}", record.depth, record.tab_index);
        } else if constexpr (std::is_same_v<T, swf::Metadata>) {
          return fmt::format("{} bytes", record.text.size());
        } else if constexpr (std::is_same_v<T, swf::ScriptLimits>) {
          return fmt::format("max_recursion_depth={} timeout={}s", record.max_recursion_depth,
                             record.timeout_in_seconds);
        } else if constexpr (std::is_same_v<T, swf::ProductInfo>) {
          return fmt::format("product={} edition={} version={}.{} build={} date={}", record.product_id, record.edition,
                             record.major_version, record.minor_version, record.build_number, record.compilation_date);
        } else if constexpr (std::is_same_v<T, swf::NameCharacter>) {
          return fmt::format("id={} name={}", record.id, quoted(record.name));
        } else if constexpr (std::is_same_v<T, swf::ExportAssets>) {
          return assets(record.assets);
        } else if constexpr (std::is_same_v<T, swf::ImportAssets>) {
          return "url=" + quoted(record.url) + " " + assets(record.imports);
        } else if constexpr (std::is_same_v<T, swf::SymbolClass>) {
          return assets(record.classes);
        } else if constexpr (std::is_same_v<T, swf::DoAction>) {
          return fmt::format("{} action bytes", record.action_data.size());
        } else if constexpr (std::is_same_v<T, swf::DoInitAction>) {
          return fmt::format("sprite={} {} action bytes", record.id, record.action_data.size());
        } else if constexpr (std::is_same_v<T, swf::DoAbc>) {
          return fmt::format("{} ABC bytes", record.data.size());
        } else if constexpr (std::is_same_v<T, swf::DoAbc2>) {
          return fmt::format("name={} lazy={} {} ABC bytes", quoted(record.name), record.is_lazy_initialize(),
                             record.data.size());
        } else if constexpr (std::is_same_v<T, swf::DefineBinaryData>) {
          return fmt::format("id={} {} bytes", record.id, record.data.size());
        } else if constexpr (std::is_same_v<T, swf::DefineScalingGrid>) {
          return fmt::format("id={} {}", record.id, rect(record.splitter_rect));
        } else if constexpr (std::is_same_v<T, swf::DefineSprite>) {
          return fmt::format("id={} frames={} {} tags", record.id, record.num_frames, record.tags.size());
        } else if constexpr (std::is_same_v<T, swf::Unknown>) {
          return fmt::format("code={} {} bytes", record.tag_code, record.data.size());
        } else if constexpr (std::is_same_v<T, swf::DebugId>) {
          std::string out;
          // Two digits per byte keep the bytes apart: 0x0a then 0xff gives 0aff.
          for (auto byte : record.id) out += fmt::format("{:02x}", byte);
          // Tests whether the swf library can describe this record type, so an overload added
          // there is picked up with no change here. It must come before the id branch, which would
          // otherwise take the definitions that have a numeric id.
          return out;
        } else if constexpr (requires { swf::describe_definition(record); }) {
          // The inner requires checks that the id is an integer; without it the expression would
          // merely ask whether the trait can be named, which holds for an id of another type too.
          return swf::describe_definition(record);
        } else if constexpr (requires { requires std::is_integral_v<decltype(record.id)>; }) {
          return fmt::format("id={}", record.id);
        } else {
          // Records with nothing to show give an empty string, so the listing has just their kind
          // name.
          return {};
        }
      },
      tag.variant());
}

}  // namespace swfdump
