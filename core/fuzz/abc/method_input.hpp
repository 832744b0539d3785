#pragma once
// The input of the method-body fuzz targets: arbitrary bytes as one method
// body with its exception handlers, over a small pool of strings, numbers,
// public names, a run-time name and value classes as type names.
//
// Input: max stack, locals, method flags, handler count (one byte each),
// then per handler from, to, target (one byte each) and a type byte (odd:
// typed int, bit 1: a catch variable), then the code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "swf/avm2/types.hpp"

namespace kestrune::fuzz {

namespace abc = swf::avm2::types;

// A small pool: strings, numbers, public names, a run-time name and the
// classes above as type names.
inline abc::AbcFile make_file() {
  abc::AbcFile file;
  auto& pool = file.constant_pool;
  pool.strings = {"", "x", "length", "int", "Number", "String", "Object", "Array", "e"};
  pool.ints = {-1, 0x7FFFFFFF, 1021};
  pool.uints = {0xFFFFFFFFu, 7};
  pool.doubles = {0.5, 4294967296.0, -0.0};
  pool.namespaces.push_back(abc::Namespace{abc::NamespaceKind::Package, abc::Index<abc::PoolString>(1)});
  pool.namespace_sets.push_back(abc::NamespaceSet{{abc::Index<abc::Namespace>(1)}});
  for (std::uint32_t s = 2; s <= 9; ++s) {
    abc::Multiname m;
    m.kind = abc::MultinameKind::QName;
    m.namespace_index = abc::Index<abc::Namespace>(1);
    m.name = abc::Index<abc::PoolString>(s);
    pool.multinames.push_back(m);
  }
  abc::Multiname late;
  late.kind = abc::MultinameKind::MultinameL;
  late.namespace_set = abc::Index<abc::NamespaceSet>(1);
  pool.multinames.push_back(late);
  abc::Multiname late_ns;
  late_ns.kind = abc::MultinameKind::RTQName;
  late_ns.name = abc::Index<abc::PoolString>(2);
  pool.multinames.push_back(late_ns);
  return file;
}

// The file of one method read from the input; none for too short an input.
inline std::optional<std::shared_ptr<const abc::AbcFile>> method_file(const std::uint8_t* data, std::size_t size,
                                                                      std::uint8_t& flags) {
  if (size < 4) return std::nullopt;
  const std::uint8_t handlers = data[3] & 3;
  std::size_t pos = 4;
  if (size < pos + handlers * 4u) return std::nullopt;
  abc::AbcFile file = make_file();
  abc::Method method;
  method.flags = data[2] & 0x47;  // the argument, activation, rest and dxns flags
  method.body = abc::Index<abc::MethodBody>(0);
  file.methods.push_back(method);
  abc::MethodBody body;
  body.max_stack = data[0];
  body.num_locals = 1 + (data[1] & 15);
  body.max_scope_depth = data[1] >> 4;
  for (std::uint8_t i = 0; i < handlers; ++i, pos += 4) {
    abc::Exception e{data[pos], data[pos + 1], data[pos + 2], {}, {}};
    if (data[pos + 3] & 1) e.type_name = abc::Index<abc::Multiname>(3);
    if (data[pos + 3] & 2) e.variable_name = abc::Index<abc::PoolString>(8);
    body.exceptions.push_back(e);
  }
  body.code.assign(data + pos, data + size);
  file.method_bodies.push_back(std::move(body));
  flags = method.flags;
  return std::make_shared<const abc::AbcFile>(std::move(file));
}

}  // namespace kestrune::fuzz
