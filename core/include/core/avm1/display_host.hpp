#pragma once
// What the script machine needs of the display list, as one narrow interface.
// The player backs it with its real display objects; tests back it with fakes.
// A display object travels as an opaque DisplayHandle (an arena object the host
// knows how to read); nothing in avm1/ looks inside it.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/avm_string.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm1 {

class Activation;
class Object;
class Value;
class Error;

struct DisplayHandle {
  gc::Gc<gc::Object> object;
  friend bool operator==(DisplayHandle a, DisplayHandle b) { return a.object == b.object; }
  void trace(gc::Tracer& tracer) const { tracer.trace(object); }
};

// The display-object kinds the script machine tells apart.
enum class DisplayKind : std::uint8_t { Stage, MovieClip, Avm1Button, EditText, Video, LoaderDisplay, Other };

inline bool is_container(DisplayKind kind) {
  return kind == DisplayKind::Stage || kind == DisplayKind::MovieClip || kind == DisplayKind::Avm1Button ||
         kind == DisplayKind::LoaderDisplay;
}

class DisplayHost {
public:
  virtual ~DisplayHost() = default;

  virtual DisplayKind kind(DisplayHandle object) const = 0;
  // The script object of a button, clip, text field or video, when it has one.
  virtual std::optional<Object> avm1_object(DisplayHandle object) const = 0;
  // "_levelN.name.name".
  virtual AvmString path(gc::Mutation& mc, DisplayHandle object) const = 0;
  // Removed or pending removal (queued frame actions of such a clip are dropped).
  virtual bool is_removed(DisplayHandle object) const = 0;
  // The flag that makes method calls on the clip's object answer undefined.
  virtual bool is_avm1_removed(DisplayHandle object) const = 0;
  virtual std::optional<DisplayHandle> avm1_parent(DisplayHandle object) const = 0;
  virtual std::optional<DisplayHandle> avm1_root(DisplayHandle object) const = 0;
  virtual std::optional<DisplayHandle> child_by_name(DisplayHandle container, wstr::WStr name,
                                                     bool case_sensitive) const = 0;
  // Instance names of the children, topmost first, unnamed ones left out.
  virtual std::vector<AvmString> child_names_topmost_first(DisplayHandle container) const = 0;
  // The clip at a level, made empty when there is none.
  virtual DisplayHandle get_or_create_level(Activation& activation, std::int32_t level) = 0;
  virtual std::uint8_t swf_version(DisplayHandle object) const = 0;
  virtual bool is_action_script_3(DisplayHandle object) const = 0;
  virtual std::int32_t depth(DisplayHandle object) const = 0;
  virtual std::uint16_t frames_loaded(DisplayHandle clip) const = 0;
  virtual std::uint16_t total_frames(DisplayHandle clip) const = 0;

  // Special names, children by name and display properties of a display
  // object's script object; nothing when the name is none of them.
  virtual std::optional<Value> display_object_lookup(Activation& activation, DisplayHandle object,
                                                     AvmString name) = 0;
  // Whether the name is a display property (names compared without case).
  virtual bool has_display_property(AvmString name) const = 0;
  // The display-property store of an assignment: nothing when the name is no
  // display property (the caller then stores an own property); otherwise the
  // setter's result (a property without setter ignores the store).
  virtual std::optional<std::expected<void, Error>> set_display_property(Activation& activation,
                                                                          DisplayHandle object, AvmString name,
                                                                          Value value) = 0;
  // Whether "_root", "_parent", "_global" or a level name answers the name.
  virtual bool is_special_name(Activation& activation, DisplayHandle object, AvmString name) = 0;
};

}  // namespace kestrune::avm1
