/*
 * Builds SWF bytes for timeline tests in two layers: Actions gathers AVM1 code in a buffer, and
 * the free functions wrap finished code in tags. Code passes from the first layer to the second
 * through done(), which adds the End byte that handlers and frame scripts need. Builder calls
 * return the object they append to, so they chain in byte order.
 */
#pragma once
// AVM1 code and onClipEvent handlers for timeline tests: action bytes written
// by hand, PlaceObject2 records with clip actions, exports and small sprites.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swf/display_list.hpp"
#include "timeline_fixture.hpp"

namespace kestrune::test {

// AVM1 action bytes, ended by End.
class Actions {
public:
  Actions& op(std::uint8_t code) {
    bytes_.push_back(code);
    return *this;
  }
  Actions& record(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
    // The length is 16 bits, low byte first: 300 bytes are written as 0x2C, 0x01. A payload must
    // stay within 65535 bytes.
    op(code).op(static_cast<std::uint8_t>(payload.size())).op(static_cast<std::uint8_t>(payload.size() >> 8));
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
  }
  Actions& push(std::string_view text) {
    // Type 0 marks a string that runs to a zero byte, so the text itself must hold none.
    std::vector<std::uint8_t> payload{0};
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
    return record(0x96, payload);
  }
  Actions& push_int(std::int32_t value) {
    // Type 7 is a 32-bit integer, low byte first: 2 becomes 7, 2, 0, 0, 0.
    std::vector<std::uint8_t> payload{7};
    for (int i = 0; i < 4; ++i)
      payload.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
    return record(0x96, payload);
  }
  Actions& trace(std::string_view text) { return push(text).op(0x26); }
  Actions& get_variable() { return op(0x1C); }
  Actions& get_member() { return op(0x4E); }
  // function name() { body }
  Actions& define_function(std::string_view name, const Actions& body) {
    std::vector<std::uint8_t> payload(name.begin(), name.end());
    const auto& code = body.bytes_;
    // The first zero ends the name, the next two bytes are a parameter count of 0, and the last
    // two are the body's size.
    payload.insert(payload.end(),
                   {0, 0, 0, static_cast<std::uint8_t>(code.size()), static_cast<std::uint8_t>(code.size() >> 8)});
    record(0x9B, payload);
    // The body follows the record and is not counted in the record's length. It is taken without
    // End, since the size already bounds it.
    bytes_.insert(bytes_.end(), code.begin(), code.end());
    return *this;
  }
  // Object.registerClass(symbol, <global function class_name>)
  Actions& register_class(std::string_view symbol, std::string_view class_name) {
    // Arguments go on the stack last first, then their count, the object and the method name. The
    // closing 0x17 pops the call's unused result.
    push(class_name).get_variable().push(symbol).push_int(2);
    return push("Object").get_variable().push("registerClass").op(0x52).op(0x17);
  }
  // The bytes with End.
  std::vector<std::uint8_t> done() const {
    auto out = bytes_;
    out.push_back(0);
    return out;
  }

private:
  std::vector<std::uint8_t> bytes_;
};

struct Handler {
  std::uint32_t events = 0;
  std::vector<std::uint8_t> code;
  // Written ahead of the code when set.
  std::optional<std::uint8_t> key_code = std::nullopt;
};

// PlaceObject2 of character `id` with onClipEvent handlers (SWF 6 and later).
inline Tags& place_with_handlers(Tags& tags, std::uint16_t depth, std::uint16_t id,
                                 const std::vector<Handler>& handlers,
                                 std::optional<std::uint32_t> all_flags = std::nullopt,
                                 std::optional<std::string> name = std::nullopt) {
  std::uint32_t all = 0;
  for (const auto& h : handlers) all |= h.events;
  Tags body;
  // Flags: 0x02 a character id follows, 0x80 clip actions follow, 0x20 a name follows.
  body.u8(static_cast<std::uint8_t>(0x02 | 0x80 | (name ? 0x20 : 0))).u16(depth).u16(id);
  if (name) body.str(*name);
  // A reserved zero, then the union of the handlers' events: 1 and 4 give 5. Passing all_flags
  // lets a test declare a different union.
  body.u16(0).u32(all_flags.value_or(all));
  for (const auto& h : handlers) {
    // The size covers the key byte as well: 10 bytes of code with a key are written as 11.
    body.u32(h.events).u32(static_cast<std::uint32_t>(h.code.size() + (h.key_code ? 1 : 0)));
    if (h.key_code) body.u8(*h.key_code);
    body.raw(h.code);
  }
  // Zero event flags end the handler list.
  body.u32(0);
  return tags.tag(26, body);
}

inline Tags& export_asset(Tags& tags, std::uint16_t id, std::string_view name) {
  return tags.tag(56, Tags().u16(1).u16(id).str(name));
}

// A sprite of `frames` frames; frame n traces "s<n>" when `traced`.
inline Tags sprite_frames(std::uint16_t frames, bool traced) {
  Tags body;
  for (std::uint16_t i = 1; i <= frames; ++i) {
    // The script goes before ShowFrame, which closes the frame it belongs to.
    if (traced) do_action(body, Actions().trace("s" + std::to_string(i)).done());
    body.show_frame();
  }
  return body.end();
}

// The lookup result is dereferenced directly, so the depth must be occupied.
inline DisplayObject child_at(UpdateContext& context, std::int32_t depth) {
  return *root_of(context).as_display_object().get().children->child_at_depth(depth);
}

}  // namespace kestrune::test
