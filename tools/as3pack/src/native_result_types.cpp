/*
 * Repairs result types of native methods that are stored as a plain name with an angle bracket in
 * it, such as Vector.<IGraphicsData>. Each such name is joined back into one text, its element
 * class is looked up, and the method is pointed at a TypeName that applies Vector to that class.
 * New names go into the file's constant pool through the intern functions, so the file is changed
 * in place. Types that cannot be resolved are left as they are and reported in the returned list.
 */
#include "as3pack/native_result_types.hpp"

#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "as3pack/library.hpp"
#include "as3pack/pool.hpp"

namespace as3pack {
namespace {

using abc::Index;
using abc::NamespaceKind;

constexpr std::string_view kVectorPrefix = "Vector.<";

// The class a written name means: its package when it has one, else the one
// class of the file with that local name (none when two share it).
std::optional<QualifiedName> class_named(const abc::AbcFile& file, const Pool& pool, std::string_view text) {
  if (text.empty() || text.find_first_of("<>*") != std::string_view::npos) return std::nullopt;
  // The last dot ends the package: a.b.C gives package a.b and class C. A name with a package is
  // taken as written, without checking that the file defines it.
  if (const auto dot = text.rfind('.'); dot != std::string_view::npos)
    return QualifiedName{NamespaceKind::Package, std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
  std::optional<QualifiedName> found;
  for (const abc::Instance& instance : file.instances) {
    const auto name = pool.qname(instance.name);
    if (!name || name->kind != NamespaceKind::Package || name->local != text) continue;
    // The scan goes on after a first match so that a second class with the same local name makes
    // the result none rather than a guess.
    if (found) return std::nullopt;
    found = name;
  }
  return found;
}

// Interning works from the inside out, because a namespace refers to its string by index and the
// multiname refers to both.
Index<abc::Multiname> qname_index(abc::AbcFile& file, const QualifiedName& name) {
  abc::Multiname m;
  m.kind = abc::MultinameKind::QName;
  m.namespace_index = intern_namespace(file, abc::Namespace{NamespaceKind::Package, intern_string(file, name.uri)});
  m.name = intern_string(file, name.local);
  return intern_multiname(file, m);
}

}  // namespace

std::vector<std::string> mend_native_result_types(abc::AbcFile& file) {
  std::vector<std::string> errors;
  for (std::size_t i = 0; i < file.methods.size(); ++i) {
    abc::Method& method = file.methods[i];
    if ((method.flags & NATIVE_FLAG) == 0) continue;
    const Pool pool(file);
    // qname returns owned strings, so this name stays usable while the interning below makes the
    // pool grow.
    const auto written = pool.qname(method.return_type);
    if (!written || (written->uri.find('<') == std::string::npos && written->local.find('<') == std::string::npos))
      continue;
    // A name split at its dot is joined again: Vector and <IGraphicsData> become
    // Vector.<IGraphicsData>.
    const std::string text = written->uri.empty() ? written->local : written->uri + "." + written->local;
    std::optional<QualifiedName> element;
    // Both tests must hold before the subtraction. For Vector.<IGraphicsData>, 22 characters less
    // the 8 of the prefix and 1 for the closing bracket leave the 13 of IGraphicsData.
    if (text.starts_with(kVectorPrefix) && text.ends_with('>'))
      element = class_named(
          file, pool, std::string_view(text).substr(kVectorPrefix.size(), text.size() - kVectorPrefix.size() - 1));
    if (!element) {
      errors.push_back(fmt::format("native method {}: result type {} is not a Vector of one class", i, text));
      continue;
    }
    abc::Multiname type;
    type.kind = abc::MultinameKind::TypeName;
    type.base_type = qname_index(file, QualifiedName{NamespaceKind::Package, "__AS3__.vec", "Vector"});
    type.parameters = {qname_index(file, *element)};
    method.return_type = intern_multiname(file, type);
  }
  return errors;
}

}  // namespace as3pack
