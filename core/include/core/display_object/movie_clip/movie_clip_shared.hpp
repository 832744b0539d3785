#pragma once
// MovieClipShared: what every instance of one clip definition has in common
// (the tag stream, frame count, labels, scenes, the AVM2 tags of each frame
// and how far preloading has come), made once per definition and shared by
// the library's prototype and every instance made from it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/runtime/borrow_cell.hpp"
#include "core/display_object/base.hpp"
#include "gc/gc.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/tag_code.hpp"
#include "wstr/buf.hpp"
#include "wstr/hash.hpp"

namespace kestrune {

struct Scene {
  wstr::WString name;
  std::uint16_t start = 0;   // 1-based first frame
  std::uint16_t length = 0;  // number of frames
  friend bool operator==(const Scene&, const Scene&) = default;
};

// The AVM2 tags that run when one frame is reached.
struct FrameAvm2Tags {
  std::vector<std::pair<swf::TagCode, SwfSlice>> abc_tags;  // DoAbc and DoAbc2 bodies, in tag order
  std::vector<std::pair<wstr::WString, std::uint16_t>> symbol_classes;
};

// The outcome of an asset load that an ImportAssets tag started. The load
// marks it finished however it ends (ran, failed, or was dropped by the
// navigator unrun), so that the importing clip never waits for ever.
struct ImportWait {
  std::string url;
  bool finished = false;
  bool loaded = false;  // the source movie arrived and was preloaded
};

struct PreloadProgress {
  static constexpr std::uint64_t finished_pos = ~std::uint64_t{0};

  std::uint64_t next_chunk_pos = 0;  // finished_pos once preloading is done
  std::optional<std::uint16_t> pending_sprite;
  std::uint16_t next_frame = 1;  // frames loaded = next_frame - 1
  bool awaiting_imports = false;
  bool end_tag_seen = false;
  std::shared_ptr<ImportWait> import_wait;
};

// The part of the definition that preload writes tag by tag, behind one
// single-writer guard that is released before any other code runs.
struct TimelineIndex {
  std::vector<std::pair<std::uint16_t, wstr::WString>> frame_labels;  // in the order preload met them
  std::vector<Scene> scenes;                                          // ascending start frame
  std::optional<swf::SoundStreamHead> stream_head;
  std::unordered_map<wstr::WString, std::uint16_t> frame_label_index;  // first definition wins
  std::unordered_map<wstr::WString, Scene> scene_index;                // first definition wins
  std::unordered_map<std::uint16_t, FrameAvm2Tags> frame_avm2_tags;    // keys are 0-based frame indexes

  void trace(gc::Tracer&) const {}
};

class MovieClipShared final : public gc::Object {
public:
  MovieClipShared(SwfSlice swf, std::uint16_t id, std::uint16_t total_frames)
      : swf(std::move(swf)), id(id), total_frames(total_frames) {}

  SwfSlice swf;
  BorrowCell<TimelineIndex> timeline;
  PreloadProgress preload;
  std::optional<wstr::WString> exported_name;
  // The AS3 class bound to the character and the LoaderInfo of an AVM2 root,
  // both owned by the AVM2 side.
  std::optional<gc::Gc<gc::Object>> symbol_class;
  std::optional<gc::Gc<gc::Object>> loader_info;
  // For a movie loaded because another one imports from it: the importing clip.
  std::optional<DisplayObject> importer;
  std::uint16_t id = 0;
  std::uint16_t total_frames = 0;

  std::uint16_t frames_loaded() const { return static_cast<std::uint16_t>(preload.next_frame - 1); }
  bool preload_finished() const { return preload.next_chunk_pos >= swf.len(); }

  void trace(gc::Tracer& tracer) const override;
};

}  // namespace kestrune
