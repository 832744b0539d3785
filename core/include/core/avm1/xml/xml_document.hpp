#pragma once
// The document of an XML object: the root (a nameless element whose script
// object is the XML object), the id map, the last declarations read and the
// status of the last parse.
#include <cstdint>
#include <optional>
#include <string>

#include "core/avm1/xml/xml_node.hpp"

namespace kestrune::avm1 {

struct XmlDocumentRecord {
  XmlNode root;
  // Element script objects by their "id" attribute; no prototype.
  Object id_map;
  std::optional<AvmString> xml_decl{};
  std::optional<AvmString> doc_type_decl{};
  // 0, or the status of what stopped the last parse (xml_document::kStatus...).
  std::int8_t status = 0;

  void trace(gc::Tracer& tracer) const {
    tracer.trace(root);
    tracer.trace(id_map);
    tracer.trace(xml_decl);
    tracer.trace(doc_type_decl);
  }
};

using XmlDocument = gc::GcCell<XmlDocumentRecord>;

namespace xml_document {

// What stopped a parse, with its status and the reader's message.
#define OSTREL_AVM1_XML_STATUSES(X)                                  \
  X(Ok, 0, "no error")                                               \
  X(BadDeclaration, -3, "XML declaration without a version")         \
  X(Syntax, -6, "unrecognised or unclosed markup")                   \
  X(IllFormed, -7, "ill-formed document")                            \
  X(UnquotedAttribute, -8, "attribute value is not in quotes")       \
  X(MismatchedEndTag, -10, "end tag does not match the open element")

enum class Status : std::int8_t {
#define OSTREL_AVM1_XML_ENUM(name, code, text) name = code,
  OSTREL_AVM1_XML_STATUSES(OSTREL_AVM1_XML_ENUM)
#undef OSTREL_AVM1_XML_ENUM
};

struct ParseFailure {
  Status status;
  std::string message;
};

// A document with an empty root whose script object is `object`.
XmlDocument make(gc::Mutation& mc, Object object);

// Reads `text` into the root (appending to what it holds), updating status,
// declarations and the id map. A malformed document stops the parse where
// it failed, leaving what was built, and is answered as a failure; errors
// are only those of script (the child-array refresh, an id's script object)
// and of the script limits.
Result<std::optional<ParseFailure>> replace_with_str(Activation& activation, XmlDocument document, AvmString text,
                                                     bool ignore_white);

}  // namespace xml_document

}  // namespace kestrune::avm1
