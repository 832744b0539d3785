// readObject's path over any bytes, as AMF0 and as AMF3, with the built-in
// library: what decodes converts to script values (or fails with a script
// error), and what those values write is a fixed point: decoded, converted
// and written again, it decodes to the same tree. (The bytes may differ: a
// reference back into an object still being written and one to a finished
// object carry different markers.) Under AMF3 the value written straight,
// as writeObject writes it, gives the same bytes as its tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/string_interner.hpp"
#include "core/amf/codec.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "gc/arena.hpp"

using namespace kestrune;

namespace {

struct Root {
  AvmStringInterner strings;
  avm2::Avm2 avm2;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
  }
};

// One arena for the whole run: loading the library takes far longer than
// one input.
gc::Arena<Root>& arena() {
  static auto* made = [] {
    auto* a = new gc::Arena<Root>([](gc::Mutation& mc) {
      AvmStringInterner strings(mc);
      avm2::Avm2 avm2(mc, strings);
      avm2::install_provisional_classes(mc, strings, avm2);
      return Root{std::move(strings), std::move(avm2)};
    });
    a->mutate([](gc::Mutation& mc, Root& root) {
      avm2::Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      avm2::globals::load_builtins(cx);
    });
    return a;
  }();
  return *made;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// The bytes a value converts and writes to; none when the conversion or the
// codec refuses it (a depth the codec cannot nest, the call-depth limit).
std::optional<std::vector<std::uint8_t>> written(avm2::Context& cx, avm2::Value value, amf::Version version) {
  avm2::amf::WriteTable table;
  auto node = avm2::amf::serialize_value(cx, value, version, table);
  if (!node) return std::nullopt;
  auto bytes = amf::encode(**node, version);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// What writeObject writes under AMF3, straight from the value.
std::optional<std::vector<std::uint8_t>> streamed(avm2::Context& cx, avm2::Value value) {
  amf::Writer writer;
  auto written = avm2::amf::write_amf3(cx, value, writer);
  if (!written || !*written) return std::nullopt;
  const auto bytes = writer.bytes();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::optional<avm2::Value> converted(avm2::Context& cx, const amf::Value& node) {
  avm2::amf::ReadTable table;
  auto value = avm2::amf::deserialize_value(cx, node, table);
  if (!value) return std::nullopt;
  return *value;
}

void check_version(avm2::Context& cx, std::span<const std::uint8_t> bytes, amf::Version version) {
  amf::Reader reader(bytes);
  auto first = reader.read(version);
  if (!first) return;
  const auto value = converted(cx, **first);
  if (!value) return;
  const auto once = written(cx, *value, version);
  if (version == amf::Version::Amf3) {
    // Written straight, the same bytes as through the tree; where the tree
    // names an object not yet written (a cycle entered from an array's
    // dense part), bytes that still decode.
    const auto direct = streamed(cx, *value);
    if (once) check(direct && *direct == *once);
    if (!once && direct) check(amf::decode(*direct, version).has_value());
  }
  if (!once) return;
  auto again = amf::decode(*once, version);
  check(again.has_value());
  const auto value_again = converted(cx, **again);
  check(value_again.has_value());
  const auto twice = written(cx, *value_again, version);
  check(twice.has_value());
  auto twice_read = amf::decode(*twice, version);
  check(twice_read.has_value() && amf::equal(*again, *twice_read));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  gc::Arena<Root>& a = arena();
  a.mutate([&](gc::Mutation& mc, Root& root) {
    avm2::Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    // Each input is one update of its own under the script time limit.
    root.avm2.time_limit.begin_update();
    check_version(cx, bytes, amf::Version::Amf0);
    check_version(cx, bytes, amf::Version::Amf3);
  });
  a.collect_debt();
  return 0;
}
