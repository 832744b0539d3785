/*
 * Implements TextSnapshot objects over text taken from a movie clip. The constructor builds a
 * snapshot from the clip and the player's library, puts it in a garbage-collected cell and
 * attaches that cell to the object as its native payload. The counting, reading and searching
 * methods fetch the payload again and work on its entries; without a payload, or with a wrong
 * number of arguments, they return a default Value before converting anything. The remaining
 * method names only report themselves to the player as stubs.
 */
#include "core/avm1/globals/text_snapshot.hpp"

#include <array>

#include "core/avm1/activation.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/native_object.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/text.hpp"

namespace kestrune::avm1::globals::text_snapshot {

namespace {

using args::at;

// The snapshot an object holds, in the arena.
class SnapshotCell final : public gc::Object {
public:
  explicit SnapshotCell(TextSnapshot snapshot) : snapshot(std::move(snapshot)) {}
  // Forwards to the snapshot so that the collector reaches whatever arena objects it refers to;
  // without this they could be freed while the cell is still alive.
  void trace(gc::Tracer& tracer) const override { snapshot.trace(tracer); }
  TextSnapshot snapshot;
};

// The pointer is borrowed from the arena cell and must not be deleted. The cast relies on
// construct, which stores a SnapshotCell in this payload; any other cell type put there would
// break it.
const TextSnapshot* snapshot_of(Object self) {
  const NativeObject& native = self.native();
  const auto* payload = native.get<native::TextSnapshot>();
  return payload ? &payload->snapshot.cast<SnapshotCell>()->snapshot : nullptr;
}

// A count or position handed on as a signed 32-bit number.
Result<std::int32_t> position(Activation& activation, std::span<const Value> args, std::size_t i) {
  // Going through the unsigned conversion keeps negative positions: -1 becomes 4294967295 and is
  // cast back to -1.
  return static_cast<std::int32_t>(OSTREL_TRY(at(args, i).to_u32(activation)));
}

Result<Value> get_count(Activation& activation, Object self, std::span<const Value> args) {
  const TextSnapshot* snapshot = snapshot_of(self);
  if (!snapshot || !args.empty()) return Value();
  // Adds up the lengths of all entries, so entries of 5 and 7 give 12; with no entries the count
  // is 0.
  double total = 0;
  for (const auto& entry : snapshot->entries()) total += entry.content.len();
  return Value(total);
}

Result<Value> get_text(Activation& activation, Object self, std::span<const Value> args) {
  const TextSnapshot* snapshot = snapshot_of(self);
  if (!snapshot || args.size() < 2 || args.size() > 3) return Value();
  // Start is converted before end, an order script can observe, and a failure in either ends the
  // call.
  const std::int32_t start = OSTREL_TRY(position(activation, args, 0));
  const std::int32_t end = OSTREL_TRY(position(activation, args, 1));
  const bool line_endings = args::get_bool(activation, args, 2);
  return Value(
      AvmString::from_wstring(activation.mc(), TextSnapshot::get_text(snapshot->entries(), start, end, line_endings)));
}

Result<Value> find_text(Activation& activation, Object self, std::span<const Value> args) {
  const TextSnapshot* snapshot = snapshot_of(self);
  // Exactly three arguments are required, which is why args[1] and args[2] can be indexed directly
  // below.
  if (!snapshot || args.size() != 3) return Value();
  const std::int32_t start = OSTREL_TRY(position(activation, args, 0));
  const AvmString text = OSTREL_TRY(args[1].to_string(activation));
  const bool case_sensitive = args[2].as_bool(activation.swf_version());
  return Value(
      static_cast<double>(TextSnapshot::find_text(snapshot->entries(), start, text.as_wstr(), case_sensitive)));
}

// The order matters: the declaration table pairs kStubs[I] with stub<I>, and the stub reports the
// name at that same index.
constexpr std::array<std::string_view, 6> kStubs = {"setSelected",        "getSelected",    "getSelectedText",
                                                    "hitTestTextNearPos", "setSelectColor", "getTextRunInfo"};

template <std::size_t I>
Result<Value> stub(Activation& activation, Object, std::span<const Value>) {
  activation.context().player.encounter_stub("TextSnapshot", kStubs[I]);
  return Value();
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  // A wrong argument count is not an error; self just receives no payload, as also happens when
  // the source is no movie clip or the player text is unavailable.
  if (args.size() != 1) return Value();
  const Object source = OSTREL_TRY(args[0].coerce_to_object(activation));
  const NativeObject& native = source.native();
  const auto* clip = native.get<native::MovieClip>();
  auto* host = dynamic_cast<DisplayListHost*>(&activation.context().display);
  if (!clip || !host) return Value();
  const std::optional<PlayerText> player = player_text(host->display());
  if (!player) return Value();
  TextSnapshot snapshot = TextSnapshot::make(display_object_of(clip->object), player->library);
  const auto cell = activation.mc().make<SnapshotCell>(std::move(snapshot));
  self.set_native(activation.mc(), NativeObject(native::TextSnapshot{gc::Gc<gc::Object>(cell)}));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("getCount", get_count, VERSION_6), decl::method(kStubs[0], stub<0>, VERSION_6),
      decl::method(kStubs[1], stub<1>, VERSION_6),    decl::method("getText", get_text, VERSION_6),
      decl::method(kStubs[2], stub<2>, VERSION_6),    decl::method(kStubs[3], stub<3>, VERSION_6),
      decl::method("findText", find_text, VERSION_6), decl::method(kStubs[4], stub<4>, VERSION_6),
      decl::method(kStubs[5], stub<5>, VERSION_6),
  };
  // Three working methods and six stubs; adding a name to kStubs also needs a table entry and a
  // new count here.
  static_assert(std::size(t) == 9);
  return t;
}

}  // namespace kestrune::avm1::globals::text_snapshot
