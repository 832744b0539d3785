#pragma once
// FileReference and FileReferenceList: the script side of the user's file
// dialogs. The natives check their arguments, ask the user interface for a
// dialog and hand it to a player task; the task later fills the object's
// record from the chosen file and tells the object's listeners. The
// FileReference record is a copy of the chosen file (file_reference_record.hpp).
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/avm1/globals/declaration.hpp"
#include "core/runtime/backend/file_dialog_result.hpp"
#include "core/runtime/backend/ui.hpp"

namespace kestrune::avm1 {

// Copies the chosen file into the record: name, size, type, creator, the
// bytes, and the two dates as Date objects of the environment (a date the
// result lacks leaves the field as it was).
void init_from_dialog_result(Activation& activation, gc::GcCell<FileReferenceRecord> record,
                             const FileDialogResult& result);
// A new FileReference filled from each result, in order, as one array.
Object file_list_array(Activation& activation, std::span<const std::shared_ptr<const FileDialogResult>> results);

}  // namespace kestrune::avm1

namespace kestrune::avm1::globals::file_reference {

// The filters of browse's argument; none when the argument is not a list of
// filters (it then answers false). Errors of the conversions pass through.
Result<std::optional<std::vector<FileFilter>>> file_filters(Activation& activation, std::span<const Value> args);

// Attaches an empty record; answers undefined.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> list_prototype_declarations();

}  // namespace kestrune::avm1::globals::file_reference
