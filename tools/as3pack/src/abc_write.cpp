/*
 * Turns an ABC model into bytes in a single forward pass. write_abc emits the version, pools,
 * methods, metadata, instances, classes, scripts and bodies in that order, and each writer method
 * appends to one shared buffer. Nothing already written is patched later, so the order of the
 * calls is the file layout. References between entries are written as the index numbers the model
 * holds, without renumbering or range checks.
 */
#include "as3pack/abc_write.hpp"

#include <bit>
#include <cstring>
#include <string>

namespace as3pack {
namespace {

using namespace swf::avm2::types;

class Writer {
public:
  std::vector<std::uint8_t> bytes;

  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  // The variable-length integer shared by u30, u32 and s32 fields.
  void u30(std::uint32_t v) {
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes AC 02. The test comes last so that 0 still yields one byte.
    do {
      std::uint8_t byte = v & 0x7F;
      v >>= 7;
      if (v != 0) byte |= 0x80;
      u8(byte);
    } while (v != 0);
  }
  void f64(double v) {
    // Shifting the bit pattern puts the low byte first whatever the byte order of the host.
    auto raw = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(raw >> (8 * i)));
  }
  template <class T>
  void index(Index<T> i) {
    u30(i.value);
  }
  // A pool stores its count plus one (entry 0 is implied), or 0 when empty.
  void pool_count(std::size_t n) { u30(n == 0 ? 0 : static_cast<std::uint32_t>(n + 1)); }
  void count(std::size_t n) { u30(static_cast<std::uint32_t>(n)); }

  void constant_pool(const ConstantPool& pool) {
    // Three ints give a count of 4, and the first stored one has index 1.
    pool_count(pool.ints.size());
    // The cast keeps the two's complement bits, so a negative value takes five bytes: -1 becomes
    // FF FF FF FF 0F.
    for (std::int32_t v : pool.ints) u30(static_cast<std::uint32_t>(v));
    pool_count(pool.uints.size());
    for (std::uint32_t v : pool.uints) u30(v);
    pool_count(pool.doubles.size());
    for (double v : pool.doubles) f64(v);
    pool_count(pool.strings.size());
    for (const std::string& s : pool.strings) {
      // The length is in bytes, not characters, and no terminator follows.
      count(s.size());
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
    pool_count(pool.namespaces.size());
    for (const Namespace& ns : pool.namespaces) {
      u8(static_cast<std::uint8_t>(ns.kind));
      index(ns.name);
    }
    pool_count(pool.namespace_sets.size());
    for (const NamespaceSet& set : pool.namespace_sets) {
      count(set.namespaces.size());
      for (auto ns : set.namespaces) index(ns);
    }
    pool_count(pool.multinames.size());
    for (const Multiname& m : pool.multinames) multiname(m);
  }

  void multiname(const Multiname& m) {
    u8(static_cast<std::uint8_t>(m.kind));
    // The kind decides which fields follow. A QName puts its namespace before the name, a
    // Multiname its name before the set, and the RTQNameL kinds have no fields because both parts
    // come from the stack at run time.
    switch (m.kind) {
      case MultinameKind::QName:
      case MultinameKind::QNameA:
        index(m.namespace_index);
        index(m.name);
        break;
      case MultinameKind::RTQName:
      case MultinameKind::RTQNameA: index(m.name); break;
      case MultinameKind::RTQNameL:
      case MultinameKind::RTQNameLA: break;
      case MultinameKind::Multiname:
      case MultinameKind::MultinameA:
        index(m.name);
        index(m.namespace_set);
        break;
      case MultinameKind::MultinameL:
      case MultinameKind::MultinameLA: index(m.namespace_set); break;
      case MultinameKind::TypeName:
        index(m.base_type);
        count(m.parameters.size());
        for (auto p : m.parameters) index(p);
        break;
    }
  }

  void method(const Method& m) {
    count(m.params.size());
    index(m.return_type);
    for (const MethodParam& p : m.params) index(p.kind);
    index(m.name);
    u8(m.flags);
    if (m.has(HAS_OPTIONAL)) {
      // Only the trailing run of defaults is written. For (a, b = 1, c = 2) the scan moves first
      // from 3 to 1, giving a count of 2.
      std::size_t first = m.params.size();
      while (first > 0 && m.params[first - 1].default_value) --first;
      count(m.params.size() - first);
      for (std::size_t i = first; i < m.params.size(); ++i) {
        u30(m.params[i].default_value->index);
        u8(static_cast<std::uint8_t>(m.params[i].default_value->kind));
      }
    }
    if (m.has(HAS_PARAM_NAMES)) {
      // The list has no count of its own, so a parameter without a name must still fill its place
      // with index 0.
      for (const MethodParam& p : m.params) index(p.name.value_or(Index<PoolString>()));
    }
  }

  void metadata(const Metadata& m) {
    index(m.name);
    count(m.items.size());
    // All keys come before all values; they are not interleaved as pairs.
    for (const MetadataItem& item : m.items) index(item.key);
    for (const MetadataItem& item : m.items) index(item.value);
  }

  void traits(const std::vector<Trait>& list) {
    count(list.size());
    for (const Trait& t : list) trait(t);
  }

  void trait(const Trait& t) {
    index(t.name);
    std::uint8_t kind = static_cast<std::uint8_t>(t.kind);
    if (t.is_final) kind |= 0x10;
    if (t.is_override) kind |= 0x20;
    // This bit announces the metadata list at the end of the trait, so both must depend on the
    // same test.
    if (!t.metadata.empty()) kind |= 0x40;
    u8(kind);
    u30(t.id);
    switch (t.kind) {
      case TraitKind::Slot:
      case TraitKind::Const:
        index(t.type_name);
        if (t.value) {
          u30(t.value->index);
          u8(static_cast<std::uint8_t>(t.value->kind));
        } else {
          // Index 0 means no value, and no kind byte follows it.
          u30(0);
        }
        break;
      case TraitKind::Method:
      case TraitKind::Getter:
      case TraitKind::Setter:
      case TraitKind::Function: index(t.method); break;
      case TraitKind::Class: index(t.class_index); break;
    }
    if (!t.metadata.empty()) {
      count(t.metadata.size());
      for (auto m : t.metadata) index(m);
    }
  }

  void instance(const Instance& i) {
    index(i.name);
    index(i.super_name);
    std::uint8_t flags = 0;
    if (i.is_sealed) flags |= 0x01;
    if (i.is_final) flags |= 0x02;
    if (i.is_interface) flags |= 0x04;
    if (i.protected_namespace) flags |= 0x08;
    u8(flags);
    if (i.protected_namespace) index(*i.protected_namespace);
    count(i.interfaces.size());
    for (auto m : i.interfaces) index(m);
    index(i.init_method);
    traits(i.traits);
  }

  void body(const MethodBody& b) {
    index(b.method);
    u30(b.max_stack);
    u30(b.num_locals);
    u30(b.init_scope_depth);
    u30(b.max_scope_depth);
    count(b.code.size());
    // The bytecode is copied verbatim, so the pool and method indexes inside it hold only while
    // existing entries keep their positions.
    bytes.insert(bytes.end(), b.code.begin(), b.code.end());
    count(b.exceptions.size());
    for (const Exception& e : b.exceptions) {
      u30(e.from_offset);
      u30(e.to_offset);
      u30(e.target_offset);
      index(e.type_name);
      index(e.variable_name);
    }
    traits(b.traits);
  }
};

}  // namespace

std::vector<std::uint8_t> write_abc(const AbcFile& file) {
  Writer w;
  w.u16(file.minor_version);
  w.u16(file.major_version);
  w.constant_pool(file.constant_pool);
  w.count(file.methods.size());
  for (const Method& m : file.methods) w.method(m);
  w.count(file.metadata.size());
  for (const Metadata& m : file.metadata) w.metadata(m);
  w.count(file.instances.size());
  for (const Instance& i : file.instances) w.instance(i);
  // Classes have no count of their own: the instance count covers them, so both lists must have
  // equal length and matching order.
  for (const Class& c : file.classes) {
    w.index(c.init_method);
    w.traits(c.traits);
  }
  w.count(file.scripts.size());
  for (const Script& s : file.scripts) {
    w.index(s.init_method);
    w.traits(s.traits);
  }
  w.count(file.method_bodies.size());
  for (const MethodBody& b : file.method_bodies) w.body(b);
  // A member of a local object is not moved implicitly on return; without the move the whole
  // buffer would be copied.
  return std::move(w.bytes);
}

}  // namespace as3pack
