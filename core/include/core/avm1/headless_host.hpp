#pragma once
// Hosts for running AVM1 code without a display list or a player: one root
// clip without a script object, traces collected in memory, every other
// player service ignored. Benchmarks and fuzz targets run scripts on them.
#include <string>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/display_host.hpp"

namespace kestrune::avm1 {

// The one clip of a headless run.
class HeadlessClip final : public gc::Object {
public:
  void trace(gc::Tracer&) const override {}
};

class HeadlessDisplay final : public DisplayHost {
public:
  explicit HeadlessDisplay(std::uint8_t swf_version) : swf_version_(swf_version) {}
  DisplayKind kind(DisplayHandle) const override { return DisplayKind::MovieClip; }
  std::optional<Object> avm1_object(DisplayHandle) const override { return std::nullopt; }
  AvmString path(gc::Mutation& mc, DisplayHandle) const override { return AvmString::new_static(mc, "_level0"); }
  bool is_removed(DisplayHandle) const override { return false; }
  bool is_avm1_removed(DisplayHandle) const override { return false; }
  std::optional<DisplayHandle> avm1_parent(DisplayHandle) const override { return std::nullopt; }
  std::optional<DisplayHandle> avm1_root(DisplayHandle o) const override { return o; }
  std::optional<DisplayHandle> child_by_name(DisplayHandle, wstr::WStr, bool) const override { return std::nullopt; }
  std::vector<AvmString> child_names_topmost_first(DisplayHandle) const override { return {}; }
  DisplayHandle get_or_create_level(Activation& activation, std::int32_t) override { return activation.base_clip(); }
  std::uint8_t swf_version(DisplayHandle) const override { return swf_version_; }
  bool is_action_script_3(DisplayHandle) const override { return false; }
  std::int32_t depth(DisplayHandle) const override { return 0; }
  std::uint16_t frames_loaded(DisplayHandle) const override { return 1; }
  std::uint16_t total_frames(DisplayHandle) const override { return 1; }
  std::optional<Value> display_object_lookup(Activation&, DisplayHandle, AvmString) override { return std::nullopt; }
  bool has_display_property(AvmString) const override { return false; }
  std::optional<std::expected<void, Error>> set_display_property(Activation&, DisplayHandle, AvmString,
                                                                  Value) override {
    return std::nullopt;
  }
  bool is_special_name(Activation&, DisplayHandle, AvmString) override { return false; }

private:
  std::uint8_t swf_version_;
};

class HeadlessPlayer final : public PlayerServices {
public:
  void avm_trace(std::string_view text) override { traces.emplace_back(text); }
  void avm_warning(std::string_view text) override { warnings.emplace_back(text); }
  void end_drag() override {}
  void stop_sounds() override {}
  void toggle_quality() override {}
  DisplayHandle stage() override { return *stage_clip; }

  std::optional<DisplayHandle> stage_clip;
  std::vector<std::string> traces;
  std::vector<std::string> warnings;
};

}  // namespace kestrune::avm1
