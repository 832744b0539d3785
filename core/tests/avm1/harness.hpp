/*
 * Sets up one garbage-collected script machine per test and lets the test feed it hand-built
 * bytecode. Harness owns the arena and the plain fakes around it; each mutate call wires them into
 * a fresh Context and passes that on together with the root. Code writes action records into a
 * byte buffer, slice wraps them in a new movie, run_frame runs that on level 0, and run_and_take
 * also collects what the script left on the stack. The fakes hold garbage-collected pointers but
 * are not traced themselves, so whatever must outlive a mutation has to be reachable from
 * TestRoot.
 */
#pragma once
// The AVM1 test kit: an arena with an Avm1 state, fakes of the display host
// and of the player's services, a clock that counts its readings, and a small
// builder of action bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "common/string_interner.hpp"
#include "common/swf_movie.hpp"
#include "core/avm1/action_queue.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/runtime/backend/storage.hpp"
#include "swf/avm1/action_code.hpp"
#include "render/null_backend.hpp"

namespace kestrune::avm1::testing {

// A clock that moves only when told and counts how often it was read.
class CountingClock final : public base::Clock {
public:
  // The step is added before the time is taken, so a reading includes its own step: with
  // step_per_read at 5 ms, the first two readings lie 5 ms and 10 ms past the start. wall_now
  // neither counts nor steps.
  Monotonic now() const override {
    ++reads;
    inner.advance(step_per_read);
    return inner.now();
  }
  Wall wall_now() const override { return inner.wall_now(); }
  std::chrono::seconds local_offset() const override { return inner.local_offset(); }
  void advance(std::chrono::nanoseconds by) { inner.advance(by); }
  // Mutable, like the counter, because now() is const in the Clock interface yet has to move the
  // time.
  mutable base::ManualClock inner;
  mutable int reads = 0;
  // How far each reading moves the clock (a script that burns time).
  std::chrono::nanoseconds step_per_read{0};
};

// A display object of the fake display list.
class FakeClip final : public gc::Object {
public:
  // A new member that holds a garbage-collected pointer has to be added here, or its target can be
  // freed while the clip still points to it. Parents and children trace each other, so reaching
  // one clip keeps its whole tree alive.
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(object);
    tracer.trace(children);
    tracer.trace(parent);
    tracer.trace(state);
    tracer.trace(drop_target);
  }
  DisplayObjectKind kind = DisplayObjectKind::MovieClip;
  std::string name;
  std::optional<avm1::Object> object;
  std::vector<gc::Gc<FakeClip>> children;
  std::optional<gc::Gc<FakeClip>> parent;
  bool removed = false;
  std::uint8_t swf_version = 7;
  std::uint16_t frames_loaded = 1;
  std::uint16_t total_frames = 1;
  std::int32_t depth = 0;
  std::int32_t level = 0;
  PlainDisplayState state;
  std::optional<gc::Gc<FakeClip>> drop_target;
  std::vector<std::vector<SwfSlice>> frames;  // DoAction blocks by frame, from frame 1
  std::vector<std::pair<std::string, std::uint16_t>> labels;
};

// Precondition: the handle wraps a FakeClip, as those from handle_of do. The display methods below
// all rely on this cast.
inline gc::Gc<FakeClip> clip_of(DisplayHandle h) { return h.object.cast<FakeClip>(); }
inline DisplayHandle handle_of(gc::Gc<FakeClip> c) { return DisplayHandle{c}; }

// Answers the engine's questions straight from the fields of FakeClip, so a test arranges a scene
// by writing those fields.
class FakeDisplay final : public PlainDisplayHost {
public:
  FakeDisplay() { movie_url = "http://example.com/movies/face.swf"; }
  DisplayObjectKind kind(DisplayHandle o) const override { return clip_of(o)->kind; }
  std::optional<avm1::Object> avm1_object(DisplayHandle o) const override { return clip_of(o)->object; }
  // The names from the level's clip down.
  std::vector<std::string> names_below_level(DisplayHandle o, std::int32_t& level) const {
    // The walk goes upwards, so names are gathered leaf first and reversed on return. For a clip b
    // inside a on level 0 it gathers b, a and returns {a, b}. The top clip's own name is left out;
    // its level number goes out through the parameter instead.
    std::vector<std::string> names;
    gc::Gc<FakeClip> c = clip_of(o);
    while (avm1_parent(handle_of(c))) {
      names.push_back(c->name);
      // The loop condition has just found a parent, so the optional is set here.
      c = *c->parent;
    }
    level = c->level;
    return {names.rbegin(), names.rend()};
  }
  // For b inside a on level 0 the result is "_level0.a.b"; for the level's own clip, which adds no
  // names, it is "_level0".
  AvmString path(gc::Mutation& mc, DisplayHandle o) const override {
    std::int32_t level = 0;
    const auto names = names_below_level(o, level);
    std::string text = "_level" + std::to_string(level);
    for (const auto& n : names) text += "." + n;
    return AvmString::new_utf8(mc, text);
  }
  // The same clip b gives "/a/b". The level number is fetched only because the helper asks for it,
  // and an empty list of names becomes "/".
  AvmString slash_path(gc::Mutation& mc, DisplayHandle o) const override {
    std::int32_t level = 0;
    std::string text;
    for (const auto& n : names_below_level(o, level)) text += "/" + n;
    return AvmString::new_utf8(mc, text.empty() ? "/" : text);
  }
  bool is_removed(DisplayHandle o) const override { return clip_of(o)->removed; }
  bool is_avm1_removed(DisplayHandle o) const override { return clip_of(o)->removed; }
  std::optional<DisplayHandle> parent(DisplayHandle o) const override {
    if (auto p = clip_of(o)->parent) return handle_of(*p);
    return std::nullopt;
  }
  // The stage counts as no parent here, although parent() does return it. This is what ends the
  // walks in names_below_level and avm1_root at the level's clip and not at the stage.
  std::optional<DisplayHandle> avm1_parent(DisplayHandle o) const override {
    auto p = clip_of(o)->parent;
    if (!p || (*p)->kind == DisplayObjectKind::Stage) return std::nullopt;
    return handle_of(*p);
  }
  // Climbs until avm1_parent has no answer, so a clip without such a parent is its own root.
  std::optional<DisplayHandle> avm1_root(DisplayHandle o) const override {
    DisplayHandle at = o;
    while (auto p = avm1_parent(at)) at = *p;
    return at;
  }
  std::optional<DisplayHandle> child_by_name(DisplayHandle container, wstr::WStr name,
                                             bool case_sensitive) const override {
    // The children are tried in the order of the vector and the first match wins, so a later child
    // with the same name stays hidden.
    for (auto child : clip_of(container)->children) {
      const std::string n = child->name;
      const wstr::WStr w = wstr::WStr::from_latin1(n);
      if (case_sensitive ? w == name : w.eq_ignore_case(name)) return handle_of(child);
    }
    return std::nullopt;
  }
  std::vector<AvmString> child_names_topmost_first(DisplayHandle) const override { return {}; }
  // Creates nothing: the wanted level must already be in levels. An unknown one marks the test as
  // failed without stopping it, and level 0 is returned so that the caller still gets a usable
  // handle.
  DisplayHandle get_or_create_level(Activation&, std::int32_t level) override {
    for (auto l : levels)
      if (l->level == level) return handle_of(l);
    ADD_FAILURE() << "level " << level << " is not part of the fixture";
    return handle_of(levels.at(0));
  }
  std::optional<DisplayHandle> level(std::int32_t level) const override {
    for (auto l : levels)
      if (l->level == level) return handle_of(l);
    return std::nullopt;
  }
  std::uint8_t swf_version(DisplayHandle o) const override { return clip_of(o)->swf_version; }
  bool is_action_script_3(DisplayHandle) const override { return false; }
  std::int32_t depth(DisplayHandle o) const override { return clip_of(o)->depth; }
  std::uint16_t frames_loaded(DisplayHandle o) const override { return clip_of(o)->frames_loaded; }
  std::uint16_t total_frames(DisplayHandle o) const override { return clip_of(o)->total_frames; }
  std::optional<AvmString> name(gc::Mutation& mc, DisplayHandle o) const override {
    return AvmString::new_utf8(mc, clip_of(o)->name);
  }
  void set_name(gc::Mutation& mc, DisplayHandle o, AvmString n) override {
    gc::Gc<FakeClip>::write(mc, clip_of(o)).name = n.as_wstr().to_utf8_lossy().into_string();
  }
  std::vector<SwfSlice> frame_actions(DisplayHandle o, std::uint16_t frame) const override {
    const auto& frames = clip_of(o)->frames;
    // Zero has to be refused before the subtraction below, which would give an index far outside
    // the vector. With two frames, 1 reads frames[0], 2 reads frames[1] and 3 returns no actions.
    if (frame == 0 || frame > frames.size()) return {};
    return frames[frame - 1];
  }
  std::optional<std::uint16_t> frame_label_to_number(DisplayHandle o, wstr::WStr label) const override {
    // Labels match without regard to case, and the first of two equal labels wins.
    for (const auto& [name, frame] : clip_of(o)->labels)
      if (wstr::WStr::from_latin1(name).eq_ignore_case(label)) return frame;
    return std::nullopt;
  }
  std::optional<DisplayHandle> drop_target(DisplayHandle o) const override {
    if (auto t = clip_of(o)->drop_target) return handle_of(*t);
    return std::nullopt;
  }

  std::vector<gc::Gc<FakeClip>> levels;  // held by the test root too

protected:
  // The plain state lives in the clip and not in the host, so it is traced along with the clip.
  const PlainDisplayState& read(DisplayHandle o) const override { return clip_of(o)->state; }
  PlainDisplayState& write(gc::Mutation& mc, DisplayHandle o) override {
    return gc::Gc<FakeClip>::write(mc, clip_of(o)).state;
  }
};

// Carries out none of the requests but notes them in lists and counters that the test reads
// afterwards. Nothing here is traced, so the clip and the load targets need another owner that the
// root reaches.
class FakePlayer final : public PlayerServices {
public:
  void avm_trace(std::string_view text) override { traces.emplace_back(text); }
  void avm_warning(std::string_view text) override { warnings.emplace_back(text); }
  void end_drag() override { ++drags_ended; }
  void stop_sounds() override { ++sounds_stopped; }
  void toggle_quality() override { ++quality_toggles; }
  // Throws when no stage is set; the Harness constructor sets it before test code runs.
  DisplayHandle stage() override { return handle_of(stage_clip.value()); }
  void encounter_stub(std::string_view class_name, std::string_view member) override {
    stubs.push_back(std::string(class_name) + "." + std::string(member));
  }
  SystemHost* system() override { return system_host; }
  StorageBackend* storage() override { return storage_backend; }
  render::RenderBackend& render_backend() override { return renderer; }
  render::NullRenderer renderer{render::ViewportDimensions{550, 400, 1.0}};
  void navigate_to_url(const std::string& url, const std::string& target,
                       const std::optional<NavigationVariables>& variables) override {
    navigations.push_back({url, target, variables});
  }
  void load_vars(Object target, Request request) override { loads.push_back({target, std::move(request)}); }
  // No connection is opened. The attempt is recorded first, so the new count serves as the
  // handle's number: the first call returns 1, the second 2. Closing a socket does not lower the
  // count, so numbers are not used twice.
  std::optional<SocketHandle> connect_xml_socket(Object, const std::string& host, std::uint16_t port,
                                                 std::chrono::milliseconds timeout,
                                                 std::optional<SocketHandle>) override {
    connects.push_back({host, port, timeout});
    return SocketHandle{SlotKey{static_cast<std::uint32_t>(connects.size()), 1}};
  }
  // The bytes of all sockets land in one list in the order of sending; the handle is not kept.
  void send_socket(SocketHandle, std::vector<std::uint8_t> bytes) override { sent.push_back(std::move(bytes)); }
  void close_socket(SocketHandle handle) override { closed.push_back(handle); }

  struct Navigation {
    std::string url;
    std::string target;
    std::optional<NavigationVariables> variables;
  };
  struct Load {
    Object target;
    Request request;
  };
  struct Connect {
    std::string host;
    std::uint16_t port;
    std::chrono::milliseconds timeout;
  };
  std::vector<Navigation> navigations;
  std::vector<Load> loads;  // the targets are also kept by the tests that look at them
  std::vector<Connect> connects;
  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<SocketHandle> closed;
  std::vector<std::string> traces;
  std::vector<std::string> warnings;
  int drags_ended = 0;
  int sounds_stopped = 0;
  int quality_toggles = 0;
  std::optional<gc::Gc<FakeClip>> stage_clip;
  std::vector<std::string> stubs;  // every encounter, repeats included
  // Borrowed, like the storage pointer below: the test owns the object and must keep it alive
  // while scripts can reach it.
  SystemHost* system_host = nullptr;
  // Where shared objects go; none: scripts run without storage.
  StorageBackend* storage_backend = nullptr;
};

// The starting point of tracing: a collection may free an object that these members do not lead
// to, even if a fake or a local variable still points to it.
struct TestRoot {
  AvmStringInterner strings;
  Avm1 avm1;
  ActionQueue queue;
  std::vector<gc::Gc<FakeClip>> clips;
  std::vector<Value> kept;  // values a test keeps across collections
  void trace(gc::Tracer& tracer) const {
    tracer.trace(strings);
    tracer.trace(avm1);
    tracer.trace(queue);
    tracer.trace(clips);
    tracer.trace(kept);
  }
};

// Builds action bytes.
class Code {
public:
  using Op = swf::avm1::ActionCode;
  // Writes the code byte alone, which is a whole record only for codes below 0x80. Higher codes
  // need the length field that raw adds.
  Code& op(Op code) {
    bytes_.push_back(static_cast<std::uint8_t>(code));
    return *this;
  }
  // Codes from 0x80 up carry a 16-bit length and a payload; for lower codes the payload is
  // ignored. push_int(5) thus becomes 96 05 00 07 05 00 00 00.
  Code& raw(std::uint8_t code, std::vector<std::uint8_t> payload) {
    bytes_.push_back(code);
    if (code >= 0x80) {
      // The payload must stay within 65,535 bytes, since the cast keeps only the low 16 bits of
      // its size.
      put16(static_cast<std::uint16_t>(payload.size()));
      bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    }
    return *this;
  }
  // The value is a type byte 0, the text and a closing zero, so "ab" gives the payload 00 61 62
  // 00. A zero inside the text would end the string early.
  Code& push_str(std::string_view s) {
    std::vector<std::uint8_t> p{0};
    p.insert(p.end(), s.begin(), s.end());
    p.push_back(0);
    return raw(0x96, p);
  }
  Code& push_num(double d) {
    std::uint64_t bits;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&bits, &d, 8);
    // Doubles are stored as two little-endian halves, high half first.
    std::vector<std::uint8_t> p{6};
    // For 1.0, whose bits are 3FF0000000000000 in hex, this loop writes 00 00 F0 3F and the next
    // one four zero bytes.
    for (int i = 4; i < 8; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return raw(0x96, p);
  }
  Code& push_int(std::int32_t v) {
    std::vector<std::uint8_t> p{7};
    // The value is made unsigned before the shift, so negative numbers give their two's-complement
    // bytes: -2 is written as FE FF FF FF.
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return raw(0x96, p);
  }
  Code& push_undefined() { return raw(0x96, {3}); }
  Code& push_null() { return raw(0x96, {2}); }
  Code& push_bool(bool b) { return raw(0x96, {5, static_cast<std::uint8_t>(b)}); }
  Code& push_register(std::uint8_t n) { return raw(0x96, {4, n}); }
  // One Push of a register and a whole number, in that order or (with
  // `int_first`) the other, as compilers write an operand pair.
  Code& push_register_and_int(std::uint8_t n, std::int32_t v, bool int_first = false) {
    std::vector<std::uint8_t> number{7};
    for (int i = 0; i < 4; ++i) number.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    // Both values share one record with a single length. Register 1 and the number 2 give 96 07 00
    // 04 01 07 02 00 00 00. The value written second ends up on top of the stack.
    std::vector<std::uint8_t> p = int_first ? number : std::vector<std::uint8_t>{4, n};
    const std::vector<std::uint8_t> second = int_first ? std::vector<std::uint8_t>{4, n} : number;
    p.insert(p.end(), second.begin(), second.end());
    return raw(0x96, p);
  }
  // The index is a single byte, so this form reaches only the first 256 entries of the pool.
  Code& push_constant(std::uint8_t i) { return raw(0x96, {8, i}); }
  // One Push of a whole number and a constant-pool entry, as compilers write
  // a call's count and the called function's name.
  Code& push_int_and_constant(std::int32_t v, std::uint8_t i) {
    // Five bytes for the number and two for the entry make a payload of 7. The entry comes last so
    // that the name lies on top of the count.
    std::vector<std::uint8_t> p{7};
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    p.insert(p.end(), {8, i});
    return raw(0x96, p);
  }
  // Same byte order for the double as in push_num; with the two bytes of the pool entry the
  // payload is 11 bytes.
  Code& push_num_and_constant(double d, std::uint8_t i) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    std::vector<std::uint8_t> p{6};
    for (int k = 4; k < 8; ++k) p.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    p.insert(p.end(), {8, i});
    return raw(0x96, p);
  }
  // The stored value stays on the stack, so scripts that want it gone add a Pop.
  Code& store_register(std::uint8_t n) { return raw(0x87, {n}); }
  Code& constant_pool(const std::vector<std::string>& strings) {
    // The 16-bit count is written as a low byte and a fixed zero, so a pool here may hold at most
    // 255 strings.
    std::vector<std::uint8_t> p{static_cast<std::uint8_t>(strings.size()), 0};
    for (const auto& s : strings) {
      p.insert(p.end(), s.begin(), s.end());
      p.push_back(0);
    }
    return raw(0x88, p);
  }
  // The offset counts from the end of this 5-byte record. A jump back over a body of 16 bytes
  // therefore needs -21, as it has to cross itself too.
  Code& jump(std::int16_t offset) { return raw(0x99, le16(offset)); }
  Code& if_true(std::int16_t offset) { return raw(0x9D, le16(offset)); }
  Code& wait_for_frame(std::uint16_t frame, std::uint8_t skip) {
    // The cast to a signed type only suits le16; the bits are kept, so frame 40000 is still
    // written as 40000.
    auto p = le16(static_cast<std::int16_t>(frame));
    p.push_back(skip);
    return raw(0x8A, p);
  }
  Code& end() { return op(Op::End); }

  // Actions whose bodies follow their record.
  Code& define_function(std::string_view name, const std::vector<std::string>& params, const Code& body) {
    std::vector<std::uint8_t> p = cstr(name);
    put16_to(p, static_cast<std::uint16_t>(params.size()));
    for (const auto& param : params) append(p, cstr(param));
    // Only the size of the body belongs to the record; the body itself follows it and is not part
    // of the record's length. A function f without parameters and with a 3-byte body gives 9B 06
    // 00 66 00 00 00 03 00 and then those 3 bytes.
    put16_to(p, static_cast<std::uint16_t>(body.size()));
    return raw(0x9B, p).append_code(body);
  }
  struct Param {
    std::uint8_t register_number;
    std::string name;
  };
  Code& define_function2(std::string_view name, std::uint8_t register_count, std::uint16_t flags,
                         const std::vector<Param>& params, const Code& body) {
    // The order of the fields is fixed: name, parameter count, register count, flags, parameters,
    // body size. Unlike in define_function, a register number stands before each parameter's name.
    std::vector<std::uint8_t> p = cstr(name);
    put16_to(p, static_cast<std::uint16_t>(params.size()));
    p.push_back(register_count);
    put16_to(p, flags);
    for (const auto& param : params) {
      p.push_back(param.register_number);
      append(p, cstr(param.name));
    }
    put16_to(p, static_cast<std::uint16_t>(body.size()));
    return raw(0x8E, p).append_code(body);
  }
  // A catch binds to a name, or to a register when `catch_register` is given.
  Code& try_catch_finally(const Code& body, std::optional<Code> catch_body, std::optional<Code> finally_body,
                          std::string_view catch_name = "e", std::optional<std::uint8_t> catch_register = {}) {
    // The flags tell the reader which blocks exist and, through 0x04, whether the catch target is
    // one register byte or a zero-terminated name. They have to agree with what is written below.
    std::uint8_t flags = 0;
    if (catch_body) flags |= 0x01;
    if (finally_body) flags |= 0x02;
    if (catch_register) flags |= 0x04;
    std::vector<std::uint8_t> p{flags};
    put16_to(p, static_cast<std::uint16_t>(body.size()));
    // A missing block still has its size field, filled with 0, so the three sizes keep their
    // places. A 2-byte body with a 3-byte catch and no finally gives 02 00 03 00 00 00.
    put16_to(p, static_cast<std::uint16_t>(catch_body ? catch_body->size() : 0));
    put16_to(p, static_cast<std::uint16_t>(finally_body ? finally_body->size() : 0));
    if (catch_register) p.push_back(*catch_register);
    else append(p, cstr(catch_name));
    // The blocks must follow in the same order as their sizes, because nothing but the sizes
    // separates them.
    raw(0x8F, p).append_code(body);
    if (catch_body) append_code(*catch_body);
    if (finally_body) append_code(*finally_body);
    return *this;
  }
  Code& with(const Code& body) {
    std::vector<std::uint8_t> p;
    put16_to(p, static_cast<std::uint16_t>(body.size()));
    return raw(0x94, p).append_code(body);
  }
  // The other Code must be a different object: inserting a vector's own range into itself is
  // undefined.
  Code& append_code(const Code& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // A movie of the version whose whole tag stream is `prefix` bytes of
  // padding and then the code; the slice covers the code.
  SwfSlice slice(std::uint8_t version, std::size_t prefix = 0) const {
    // A new movie is made on each call, so two slices of the same Code do not share one.
    auto movie = std::make_shared<SwfMovie>();
    movie->header.header.version = version;
    movie->data.assign(prefix, 0x00);
    movie->data.insert(movie->data.end(), bytes_.begin(), bytes_.end());
    // The bounds are a start and an end offset: 3 bytes of padding and 5 of code give 3 and 8.
    return SwfSlice(movie, prefix, movie->data.size());
  }

private:
  static std::vector<std::uint8_t> cstr(std::string_view s) {
    std::vector<std::uint8_t> out(s.begin(), s.end());
    out.push_back(0);
    return out;
  }
  static void append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& from) {
    to.insert(to.end(), from.begin(), from.end());
  }
  static void put16_to(std::vector<std::uint8_t>& to, std::uint16_t v) {
    to.push_back(static_cast<std::uint8_t>(v));
    to.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  static std::vector<std::uint8_t> le16(std::int16_t v) {
    // Goes through the unsigned type, so -21 becomes FFEB in hex and is written as EB FF.
    const auto u = static_cast<std::uint16_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)};
  }
  void put16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  std::vector<std::uint8_t> bytes_;
};

// The whole machine around one arena.
class Harness {
public:
  explicit Harness(std::uint8_t player_version = 32)
      : arena_([&](gc::Mutation& mc) {
          // The interner must exist before the Avm1 state, which is built with it; both are then
          // moved into the root.
          AvmStringInterner strings(mc);
          StringContext sc{mc, strings};
          Avm1 avm1(sc, player_version);
          return TestRoot{std::move(strings), std::move(avm1), ActionQueue(), {}, {}};
        }) {
    timing.player_created = clock.now();
    timing.begin_update(clock.now());
    // The two readings above belong to the setup, so the count starts again from zero for the
    // test.
    clock.reads = 0;
    arena_.mutate([&](gc::Mutation& mc, TestRoot& root) {
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
      // The stage is made by hand and not through new_clip, so it has no script object. It must
      // exist first, as it is the parent of level 0.
      auto stage = cx.mc.make<FakeClip>();
      gc::Gc<FakeClip>::write(cx.mc, stage).kind = DisplayObjectKind::Stage;
      root.clips.push_back(stage);
      player.stage_clip = stage;
      auto level0 = new_clip(cx, root, "", stage, 7);
      display.levels.push_back(level0);
    });
  }

  // Runs f(Context&, TestRoot&) inside a mutation.
  template <class F>
  decltype(auto) mutate(F&& f) {
    // The return type is passed through unchanged, so f may return a reference. The Context lives
    // only for this call and must not be kept.
    return arena_.mutate([&](gc::Mutation& mc, TestRoot& root) -> decltype(auto) {
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
      return f(cx, root);
    });
  }
  // Called between mutations by the tests; what the root does not reach is then gone, including
  // values a test holds only in its own variables.
  void collect_all() { arena_.collect_all(); }
  void set_budget(std::size_t bytes) { arena_.set_budget(bytes); }

  // A clip with a script object (MovieClip payload) under a parent.
  gc::Gc<FakeClip> new_clip(Context& cx, TestRoot& root, std::string name, std::optional<gc::Gc<FakeClip>> parent,
                            std::uint8_t version) {
    // The clip comes before its script object because the object's payload holds a handle to it;
    // afterwards each points to the other.
    auto clip = cx.mc.make<FakeClip>();
    FakeClip& c = gc::Gc<FakeClip>::write(cx.mc, clip);
    c.name = std::move(name);
    c.parent = parent;
    c.swf_version = version;
    // The version selects the environment whose object prototype the clip's script object gets.
    Environment& env = cx.avm1.environment(version);
    c.object = avm1::Object::make(cx.strings, Value(env.prototypes.object),
                                  NativeObject(native::MovieClip{handle_of(clip)}));
    if (parent) gc::Gc<FakeClip>::write(cx.mc, *parent).children.push_back(clip);
    // Listed in the root even when it has a parent, so a clip survives collections after a test
    // detaches it.
    root.clips.push_back(clip);
    return clip;
  }
  gc::Gc<FakeClip> level0() const { return display.levels.at(0); }

  CountingClock clock;
  ScriptTiming timing;
  AvmRng rng;
  FakeDisplay display;
  FakePlayer player;

private:
  // Declared last, so it is built after the clock and the fakes and destroyed before them.
  gc::Arena<TestRoot> arena_;
};

// A top-level activation of a SWF version on level 0 (its object as `this`).
inline Activation make_activation(Context& cx, Harness& h, std::uint8_t version, std::span<Value> registers = {}) {
  // Unlike run_frame, this leaves the clip's own swf_version as it is. The registers are borrowed:
  // the caller's storage must outlive the activation.
  Environment& env = cx.avm1.environment(version);
  return Activation(cx, ActivationIdentifier::root("[Test]"), version, env.global_scope, cx.avm1.constant_pool(),
                    handle_of(h.level0()), Value(env.global()), std::nullopt, registers);
}

// A native function object of the version-7 environment.
inline Object native_fn(Context& cx, NativeFunction f) {
  return function_object::make(cx.strings, Executable(f), Value(cx.avm1.environment(7).prototypes.function));
}

inline AvmString str(Context& cx, std::string_view s) { return AvmString::new_utf8(cx.mc, s); }
// Reads the bytes as Latin-1, while str reads them as UTF-8. The two agree for ASCII text only.
inline AvmString interned(Context& cx, std::string_view s) {
  return cx.strings.interner.intern_wstr(cx.mc, wstr::WStr::from_latin1(s));
}
inline std::string text(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

}  // namespace kestrune::avm1::testing

namespace kestrune::avm1::testing {

// Runs code as a frame script of level 0 in a movie of the version.
inline void run_frame(Context& cx, Harness& h, const Code& code, std::uint8_t version) {
  // Set before the run so that the clip and the movie made from the code have the same version.
  // The clip keeps it after the run.
  gc::Gc<FakeClip>::write(cx.mc, h.level0()).swf_version = version;
  run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", code.slice(version));
}

// Runs code as a frame script and takes the values it left on the stack.
// Runs of one slice share its decoded actions (and their links); a Code
// makes a new slice for each run.
inline std::vector<Value> run_and_take(Harness& h, Context& cx, const SwfSlice& code, std::uint8_t version = 7) {
  // Values already on the stack belong to the caller. With 2 there before and 5 after the run, the
  // last 3 are returned, lowest first, and the stack goes back to 2. The code must not pop below
  // the starting length.
  const std::size_t before = cx.avm1.stack_len();
  // Changes the clip only; the movie inside the slice keeps the version it was made with.
  gc::Gc<FakeClip>::write(cx.mc, h.level0()).swf_version = version;
  run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", code);
  std::vector<Value> out(cx.avm1.stack().begin() + static_cast<std::ptrdiff_t>(before), cx.avm1.stack().end());
  cx.avm1.truncate_stack(before);
  return out;
}
inline std::vector<Value> run_and_take(Harness& h, Context& cx, const Code& code, std::uint8_t version = 7) {
  const std::size_t before = cx.avm1.stack_len();
  run_frame(cx, h, code, version);
  // Copied out before the stack is cut. The vector is not traced, so put the values in the root's
  // kept list if they must survive a collection.
  std::vector<Value> out(cx.avm1.stack().begin() + static_cast<std::ptrdiff_t>(before), cx.avm1.stack().end());
  cx.avm1.truncate_stack(before);
  return out;
}

}  // namespace kestrune::avm1::testing
