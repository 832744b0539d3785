#pragma once
// swf::avm2::types: a parsed ABC file. Every index stays a number as the file
// stores it; nothing here checks an index against the pool or table it names.
// Pool indexes count from 1 (0 stands for none or any and has no entry), so
// entry n of a pool is element n - 1 of its list. AbcFile owns all its data,
// strings and code included, so the input bytes may be released after reading.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace swf::avm2::types {

struct Namespace;
struct NamespaceSet;
struct Multiname;
struct Method;
struct Metadata;
struct Class;
struct MethodBody;
struct Exception;
// Tags for indexes into the value pools.
struct PoolString;
struct PoolInt;
struct PoolUint;
struct PoolDouble;

// An index of the file, typed by what it addresses.
template <class T>
struct Index {
  std::uint32_t value = 0;
  constexpr Index() = default;
  constexpr explicit Index(std::uint32_t v) : value(v) {}
  constexpr bool operator==(const Index&) const = default;
  constexpr auto operator<=>(const Index&) const = default;
};

enum class NamespaceKind : std::uint8_t {
  Namespace = 0x08,
  Package = 0x16,
  PackageInternal = 0x17,
  Protected = 0x18,
  Explicit = 0x19,
  StaticProtected = 0x1A,
  Private = 0x05,
};

struct Namespace {
  NamespaceKind kind = NamespaceKind::Namespace;
  Index<PoolString> name;
  bool operator==(const Namespace&) const = default;
};

struct NamespaceSet {
  std::vector<Index<Namespace>> namespaces;
  bool operator==(const NamespaceSet&) const = default;
};

enum class MultinameKind : std::uint8_t {
  QName = 0x07,
  QNameA = 0x0D,
  RTQName = 0x0F,
  RTQNameA = 0x10,
  RTQNameL = 0x11,
  RTQNameLA = 0x12,
  Multiname = 0x09,
  MultinameA = 0x0E,
  MultinameL = 0x1B,
  MultinameLA = 0x1C,
  TypeName = 0x1D,
};

// One multiname; which fields mean something depends on the kind:
//   QName, QNameA: namespace, name        RTQName, RTQNameA: name
//   RTQNameL, RTQNameLA: none             Multiname, MultinameA: name, namespace_set
//   MultinameL, MultinameLA: namespace_set
//   TypeName: base_type, parameters
struct Multiname {
  MultinameKind kind = MultinameKind::QName;
  Index<Namespace> namespace_index;
  Index<NamespaceSet> namespace_set;
  Index<PoolString> name;
  Index<Multiname> base_type;
  std::vector<Index<Multiname>> parameters;
  bool operator==(const Multiname&) const = default;
};

struct ConstantPool {
  std::vector<std::int32_t> ints;
  std::vector<std::uint32_t> uints;
  std::vector<double> doubles;
  // Byte strings as the file stores them (UTF-8 by the format, but unchecked).
  std::vector<std::string> strings;
  std::vector<Namespace> namespaces;
  std::vector<NamespaceSet> namespace_sets;
  std::vector<Multiname> multinames;
};

enum class DefaultValueKind : std::uint8_t {
  Undefined = 0x00,
  String = 0x01,
  Int = 0x03,
  Uint = 0x04,
  Private = 0x05,
  Double = 0x06,
  Namespace = 0x08,
  False = 0x0A,
  True = 0x0B,
  Null = 0x0C,
  Package = 0x16,
  PackageInternal = 0x17,
  Protected = 0x18,
  Explicit = 0x19,
  StaticProtected = 0x1A,
};

// A constant: its kind and the index into the pool of that kind (unused for
// True, False, Null and Undefined).
struct DefaultValue {
  DefaultValueKind kind = DefaultValueKind::Undefined;
  std::uint32_t index = 0;
  bool operator==(const DefaultValue&) const = default;
};

struct MethodParam {
  std::optional<Index<PoolString>> name;
  Index<Multiname> kind;  // the type; 0 for any
  std::optional<DefaultValue> default_value;
  bool operator==(const MethodParam&) const = default;
};

enum MethodFlags : std::uint8_t {
  NEED_ARGUMENTS = 0x01,
  NEED_ACTIVATION = 0x02,
  NEED_REST = 0x04,
  HAS_OPTIONAL = 0x08,
  SET_DXNS = 0x40,
  HAS_PARAM_NAMES = 0x80,
};

struct Method {
  std::vector<MethodParam> params;
  Index<Multiname> return_type;
  Index<PoolString> name;
  std::uint8_t flags = 0;
  std::optional<Index<MethodBody>> body;
  bool has(MethodFlags flag) const { return (flags & flag) != 0; }
};

struct MetadataItem {
  Index<PoolString> key;
  Index<PoolString> value;
  bool operator==(const MetadataItem&) const = default;
};

struct Metadata {
  Index<PoolString> name;
  std::vector<MetadataItem> items;
};

enum class TraitKind : std::uint8_t {
  Slot = 0,
  Method = 1,
  Getter = 2,
  Setter = 3,
  Class = 4,
  Function = 5,
  Const = 6
};

// One trait. `id` is the slot id (Slot, Const, Class, Function) or the
// dispatch id (Method, Getter, Setter). Which index is meaningful depends on
// the kind: `type_name` and `value` for Slot and Const, `method` for Method,
// Getter, Setter and Function, `class_index` for Class.
struct Trait {
  Index<Multiname> name;
  TraitKind kind = TraitKind::Slot;
  bool is_final = false;
  bool is_override = false;
  std::uint32_t id = 0;
  Index<Multiname> type_name;
  std::optional<DefaultValue> value;
  Index<Method> method;
  Index<Class> class_index;
  std::vector<Index<Metadata>> metadata;
};

struct Instance {
  Index<Multiname> name;
  Index<Multiname> super_name;
  bool is_sealed = false;
  bool is_final = false;
  bool is_interface = false;
  std::optional<Index<Namespace>> protected_namespace;
  std::vector<Index<Multiname>> interfaces;
  Index<Method> init_method;
  std::vector<Trait> traits;
};

struct Class {
  Index<Method> init_method;
  std::vector<Trait> traits;
};

struct Script {
  Index<Method> init_method;
  std::vector<Trait> traits;
};

struct Exception {
  std::uint32_t from_offset = 0;
  std::uint32_t to_offset = 0;
  std::uint32_t target_offset = 0;
  Index<Multiname> type_name;
  Index<PoolString> variable_name;
  bool operator==(const Exception&) const = default;
};

struct MethodBody {
  Index<Method> method;
  std::uint32_t max_stack = 0;
  std::uint32_t num_locals = 0;
  std::uint32_t init_scope_depth = 0;
  std::uint32_t max_scope_depth = 0;
  std::vector<std::uint8_t> code;
  std::vector<Exception> exceptions;
  std::vector<Trait> traits;
};

struct AbcFile {
  std::uint16_t minor_version = 0;
  std::uint16_t major_version = 0;
  ConstantPool constant_pool;
  std::vector<Method> methods;
  std::vector<Metadata> metadata;
  std::vector<Instance> instances;
  std::vector<Class> classes;  // as many as instances, pairwise
  std::vector<Script> scripts;
  std::vector<MethodBody> method_bodies;
};

}  // namespace swf::avm2::types
