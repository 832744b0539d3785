// The ABC file reader: one pass over the file in its order (version, constant
// pool, methods, metadata, instances, classes, scripts, method bodies).
#include <algorithm>

#include "swf/avm2/read.hpp"

namespace swf::avm2::read {
namespace {

using namespace swf::avm2::types;

// Guards the cast to NamespaceKind: the byte comes straight from the file, and a value not listed
// here is reported as an error instead of becoming an enum value.
bool valid_namespace_kind(std::uint8_t k) {
  switch (k) {
    case 0x08:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
    case 0x05: return true;
    default: return false;
  }
}

// Does the same for DefaultValueKind. Method parameters and slot or const traits both pass through
// this check by way of read_default_value.
bool valid_default_value_kind(std::uint8_t k) {
  switch (k) {
    case 0x00:
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x08:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A: return true;
    default: return false;
  }
}

// Every step reads with the Reader's primitives and stops at the first failure.
class FileReader {
public:
  explicit FileReader(Reader& r) : r_(r) {}

  // The sections carry no offsets, so each one starts where the previous one ended and the order
  // of these calls is the file format itself. A failure returns the error and drops the partly
  // filled file.
  Result<AbcFile> read() {
    AbcFile file;
    file.minor_version = OSTREL_TRY(r_.read_u16());
    file.major_version = OSTREL_TRY(r_.read_u16());
    OSTREL_TRY(read_constant_pool(file.constant_pool));
    // The numbers passed as min_bytes are the smallest encoding of an entry. A method takes at
    // least 4 bytes: parameter count, return type, name and flags, one byte each.
    OSTREL_TRY(read_list(file.methods, 4, [&](Method& m) { return read_method(m); }));
    OSTREL_TRY(read_list(file.metadata, 2, [&](Metadata& m) { return read_metadata(m); }));
    // One count serves both lists: all instances come first, then the same number of classes
    // without a count of their own. Hence read_entries here and not read_list.
    std::uint32_t class_count = OSTREL_TRY(r_.read_u30());
    OSTREL_TRY(read_entries(file.instances, class_count, 6, [&](Instance& i) { return read_instance(i); }));
    OSTREL_TRY(read_entries(file.classes, class_count, 2, [&](Class& c) -> Result<void> {
      c.init_method = Index<Method>(OSTREL_TRY(r_.read_u30()));
      return read_traits(c.traits);
    }));
    OSTREL_TRY(read_list(file.scripts, 2, [&](Script& s) -> Result<void> {
      s.init_method = Index<Method>(OSTREL_TRY(r_.read_u30()));
      return read_traits(s.traits);
    }));
    // Bodies must come after the methods, because each body is checked against file.methods and
    // linked into it.
    OSTREL_TRY(read_method_bodies(file));
    return file;
  }

private:
  // Room for `count` entries, but never more than the bytes left could hold
  // when each entry takes at least `min_bytes`: a count far beyond the input
  // allocates nothing it cannot fill and fails when the entries run out.
  template <class T>
  void reserve(std::vector<T>& list, std::uint64_t count, std::size_t min_bytes) const {
    // For example, a count of 1,000,000 with 12 bytes left and min_bytes of 6 reserves room for 2
    // entries. min_bytes must not be zero, and setting it too high merely costs reallocations.
    list.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, r_.size() / min_bytes)));
  }

  template <class T, class F>
  Result<void> read_entries(std::vector<T>& list, std::uint64_t count, std::size_t min_bytes, F&& read_entry) {
    reserve(list, count, min_bytes);
    for (std::uint64_t i = 0; i < count; ++i) {
      // The entry is appended first and filled in place, so while read_entry runs it is the last
      // element of the list. The callback must not append to the same list, since that could move
      // the entry it is writing to.
      T& entry = list.emplace_back();
      OSTREL_TRY(read_entry(entry));
    }
    return {};
  }

  template <class T, class F>
  Result<void> read_list(std::vector<T>& list, std::size_t min_bytes, F&& read_entry) {
    std::uint32_t count = OSTREL_TRY(r_.read_u30());
    return read_entries(list, count, min_bytes, std::forward<F>(read_entry));
  }

  // A pool count c announces c - 1 entries; 0 and 1 both mean none.
  template <class T, class F>
  Result<void> read_pool(std::vector<T>& list, std::size_t min_bytes, F&& read_entry) {
    std::uint32_t count = OSTREL_TRY(r_.read_u30());
    // The test for zero keeps count - 1 from wrapping to a huge number. As entry 0 is implied and
    // not stored, file index n is found at position n - 1: a count of 3 stores indexes 1 and 2 at
    // positions 0 and 1.
    return read_entries(list, count > 0 ? count - 1 : 0, min_bytes, std::forward<F>(read_entry));
  }

  template <class T>
  Result<void> read_indexes(std::vector<Index<T>>& list) {
    return read_list(list, 1, [&](Index<T>& i) -> Result<void> {
      i = Index<T>(OSTREL_TRY(r_.read_u30()));
      return {};
    });
  }

  Result<void> read_constant_pool(ConstantPool& pool) {
    OSTREL_TRY(read_pool(pool.ints, 1, [&](std::int32_t& v) -> Result<void> {
      // The cast keeps the bit pattern, so negative numbers survive: the bytes FF FF FF FF 0F
      // decode to 0xFFFFFFFF, which becomes -1.
      v = static_cast<std::int32_t>(OSTREL_TRY(r_.read_u30()));
      return {};
    }));
    OSTREL_TRY(read_pool(pool.uints, 1, [&](std::uint32_t& v) -> Result<void> {
      v = OSTREL_TRY(r_.read_u30());
      return {};
    }));
    OSTREL_TRY(read_pool(pool.doubles, 8, [&](double& v) -> Result<void> {
      v = OSTREL_TRY(r_.read_f64());
      return {};
    }));
    OSTREL_TRY(read_pool(pool.strings, 1, [&](std::string& s) -> Result<void> {
      std::uint32_t length = OSTREL_TRY(r_.read_u30());
      // The length must be checked before the pointer is used, because assign copies straight from
      // the buffer without a bounds check. The seek afterwards steps over the copied bytes.
      if (r_.size() < length) return std::unexpected(Error::unexpected_eof());
      const auto* p = r_.data().data() + r_.position();
      s.assign(reinterpret_cast<const char*>(p), length);
      r_.seek(r_.position() + length);
      return {};
    }));
    OSTREL_TRY(read_pool(pool.namespaces, 2, [&](Namespace& ns) -> Result<void> {
      std::uint8_t kind = OSTREL_TRY(r_.read_u8());
      ns.name = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
      // Checked after the name is read, so an entry cut short reports the end of input even if its
      // kind is bad too.
      if (!valid_namespace_kind(kind)) return std::unexpected(Error::invalid_namespace(kind));
      ns.kind = static_cast<NamespaceKind>(kind);
      return {};
    }));
    OSTREL_TRY(read_pool(pool.namespace_sets, 1, [&](NamespaceSet& set) { return read_indexes(set.namespaces); }));
    OSTREL_TRY(read_pool(pool.multinames, 1, [&](Multiname& m) { return read_multiname(m); }));
    return {};
  }

  // The kind byte decides which fields follow and in which order: 0x07 has the namespace before
  // the name, while 0x09 has the name before the namespace set. Fields that a kind does not carry
  // keep their defaults.
  Result<void> read_multiname(Multiname& m) {
    std::uint8_t kind = OSTREL_TRY(r_.read_u8());
    switch (kind) {
      case 0x07:
      case 0x0D:
        m.namespace_index = Index<Namespace>(OSTREL_TRY(r_.read_u30()));
        m.name = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
        break;
      case 0x0F:
      case 0x10: m.name = Index<PoolString>(OSTREL_TRY(r_.read_u30())); break;
      // These kinds have no operands, so a multiname can be a single byte; that is why its pool
      // uses a minimum of 1.
      case 0x11:
      case 0x12: break;
      case 0x09:
      case 0x0E:
        m.name = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
        m.namespace_set = Index<NamespaceSet>(OSTREL_TRY(r_.read_u30()));
        break;
      case 0x1B:
      case 0x1C: m.namespace_set = Index<NamespaceSet>(OSTREL_TRY(r_.read_u30())); break;
      case 0x1D:
        // The base type may refer to a multiname further on in the pool; the index is stored
        // without being looked up.
        m.base_type = Index<Multiname>(OSTREL_TRY(r_.read_u30()));
        OSTREL_TRY(read_indexes(m.parameters));
        break;
      default: return std::unexpected(Error::invalid_multiname(kind));
    }
    m.kind = static_cast<MultinameKind>(kind);
    return {};
  }

  // The index precedes the kind in the file and is read by the caller, because a trait must look
  // at it first to know whether a kind byte follows at all.
  Result<DefaultValue> read_default_value(std::uint32_t index) {
    std::uint8_t kind = OSTREL_TRY(r_.read_u8());
    if (!valid_default_value_kind(kind)) return std::unexpected(Error::invalid_default_value(kind));
    return DefaultValue{static_cast<DefaultValueKind>(kind), index};
  }

  Result<void> read_method(Method& m) {
    std::uint32_t param_count = OSTREL_TRY(r_.read_u30());
    m.return_type = Index<Multiname>(OSTREL_TRY(r_.read_u30()));
    OSTREL_TRY(read_entries(m.params, param_count, 1, [&](MethodParam& p) -> Result<void> {
      p.kind = Index<Multiname>(OSTREL_TRY(r_.read_u30()));
      return {};
    }));
    m.name = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
    m.flags = OSTREL_TRY(r_.read_u8());
    if (m.has(HAS_OPTIONAL)) {
      std::uint32_t optional_count = OSTREL_TRY(r_.read_u30());
      // Without this check the subtraction below would wrap around and the loop would miss the
      // parameters it is meant to fill.
      if (optional_count > param_count) {
        return std::unexpected(Error::too_many_optional_params(param_count, optional_count));
      }
      // Defaults belong to the last parameters: with 5 parameters and 2 optional ones, the loop
      // fills positions 3 and 4.
      for (std::size_t i = m.params.size() - optional_count; i < m.params.size(); ++i) {
        std::uint32_t index = OSTREL_TRY(r_.read_u30());
        m.params[i].default_value = OSTREL_TRY(read_default_value(index));
      }
    }
    if (m.has(HAS_PARAM_NAMES)) {
      // Names have no count of their own; there is exactly one for each parameter already read.
      for (MethodParam& p : m.params) p.name = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
    }
    return {};
  }

  Result<void> read_metadata(Metadata& m) {
    m.name = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
    std::uint32_t item_count = OSTREL_TRY(r_.read_u30());
    // All the keys come first, then all the values; the list grows only with
    // keys actually read, so a huge count runs out of bytes before memory.
    OSTREL_TRY(read_entries(m.items, item_count, 2, [&](MetadataItem& item) -> Result<void> {
      item.key = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
      return {};
    }));
    for (MetadataItem& item : m.items) item.value = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
    return {};
  }

  Result<void> read_instance(Instance& instance) {
    instance.name = Index<Multiname>(OSTREL_TRY(r_.read_u30()));
    instance.super_name = Index<Multiname>(OSTREL_TRY(r_.read_u30()));
    std::uint8_t flags = OSTREL_TRY(r_.read_u8());
    instance.is_sealed = (flags & 0x01) != 0;
    instance.is_final = (flags & 0x02) != 0;
    instance.is_interface = (flags & 0x04) != 0;
    // The index is present just when its flag bit is set. Reading it regardless would swallow the
    // interface count and shift everything after it.
    if ((flags & 0x08) != 0) instance.protected_namespace = Index<Namespace>(OSTREL_TRY(r_.read_u30()));
    OSTREL_TRY(read_indexes(instance.interfaces));
    instance.init_method = Index<Method>(OSTREL_TRY(r_.read_u30()));
    return read_traits(instance.traits);
  }

  Result<void> read_traits(std::vector<Trait>& traits) {
    return read_list(traits, 4, [&](Trait& t) { return read_trait(t); });
  }

  Result<void> read_trait(Trait& t) {
    t.name = Index<Multiname>(OSTREL_TRY(r_.read_u30()));
    std::uint8_t kind_byte = OSTREL_TRY(r_.read_u8());
    // The low four bits are the kind and the higher ones are flags: 0x61 gives kind 1 with the
    // override bit (0x20) and the metadata bit (0x40) set.
    std::uint8_t kind = kind_byte & 0x0F;
    if (kind > 6) return std::unexpected(Error::invalid_trait_kind(kind));
    t.kind = static_cast<TraitKind>(kind);
    t.is_final = (kind_byte & 0x10) != 0;
    t.is_override = (kind_byte & 0x20) != 0;
    t.id = OSTREL_TRY(r_.read_u30());
    // Both numbers are present for all kinds, so they are read before the switch; the kind then
    // decides whether index refers to a type, a method or a class.
    std::uint32_t index = OSTREL_TRY(r_.read_u30());
    switch (t.kind) {
      case TraitKind::Slot:
      case TraitKind::Const: {
        t.type_name = Index<Multiname>(index);
        std::uint32_t value_index = OSTREL_TRY(r_.read_u30());
        // Zero means no value, and then no kind byte follows. Reading one anyway would take a byte
        // that belongs to the metadata or the next trait.
        if (value_index != 0) t.value = OSTREL_TRY(read_default_value(value_index));
        break;
      }
      case TraitKind::Method:
      case TraitKind::Getter:
      case TraitKind::Setter:
      case TraitKind::Function: t.method = Index<Method>(index); break;
      case TraitKind::Class: t.class_index = Index<Class>(index); break;
    }
    // The metadata list comes last in the trait, so it has to be read after the kind-specific
    // fields.
    if ((kind_byte & 0x40) != 0) OSTREL_TRY(read_indexes(t.metadata));
    return {};
  }

  Result<void> read_method_bodies(AbcFile& file) {
    return read_list(file.method_bodies, 8, [&](MethodBody& body) -> Result<void> {
      std::uint32_t method = OSTREL_TRY(r_.read_u30());
      body.method = Index<Method>(method);
      body.max_stack = OSTREL_TRY(r_.read_u30());
      body.num_locals = OSTREL_TRY(r_.read_u30());
      body.init_scope_depth = OSTREL_TRY(r_.read_u30());
      body.max_scope_depth = OSTREL_TRY(r_.read_u30());
      std::uint32_t code_length = OSTREL_TRY(r_.read_u30());
      // Compares against the bytes left before copying, so a false code length fails here without
      // allocating.
      if (r_.size() < code_length) return std::unexpected(Error::unexpected_eof());
      const auto* code = r_.data().data() + r_.position();
      body.code.assign(code, code + code_length);
      r_.seek(r_.position() + code_length);
      OSTREL_TRY(read_list(body.exceptions, 5, [&](Exception& e) -> Result<void> {
        e.from_offset = OSTREL_TRY(r_.read_u30());
        e.to_offset = OSTREL_TRY(r_.read_u30());
        e.target_offset = OSTREL_TRY(r_.read_u30());
        e.type_name = Index<Multiname>(OSTREL_TRY(r_.read_u30()));
        e.variable_name = Index<PoolString>(OSTREL_TRY(r_.read_u30()));
        return {};
      }));
      OSTREL_TRY(read_traits(body.traits));
      // The method index is checked once the whole body has been read, so a truncated body reports
      // the end of input first. The check must precede the access to file.methods below.
      if (method >= file.methods.size()) {
        return std::unexpected(
            Error::method_info_out_of_bounds(static_cast<std::uint32_t>(file.methods.size()), method));
      }
      Method& target = file.methods[method];
      // A method has at most one body; without this test a second one would silently replace the
      // link to the first.
      if (target.body) return std::unexpected(Error::duplicate_method_body(method));
      // This body is the last element of the list being filled.
      target.body = Index<MethodBody>(static_cast<std::uint32_t>(file.method_bodies.size() - 1));
      return {};
    });
  }

  // Borrowed, not owned: the reads advance the caller's Reader, so after a successful read it
  // stands just past the last method body.
  Reader& r_;
};

}  // namespace

Result<AbcFile> Reader::read() { return FileReader(*this).read(); }

}  // namespace swf::avm2::read
