#pragma once
// The tasks behind AS3 FileReference's browse and save: each waits for its
// dialog's answer, tells the UI backend the dialog is closed, and then, in
// one update under the same lock, records the chosen file in the object and
// fires its events. A task holds the player and keeps its object alive as a
// dynamic root until it ends or is dropped; a dropped task fires nothing.
// Neither makes a record in the load table.
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"
#include "core/avm2/file_reference_object.hpp"
#include "core/loader/error.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/file_dialog_result.hpp"
#include "core/runtime/backend/ui.hpp"

namespace kestrune {
struct UpdateContext;
}
namespace kestrune::avm1 {
class Activation;
}

namespace kestrune::file_dialog {

// What a dialog answered: nothing chosen, the chosen files in the dialog's
// order (one for an open or save dialog, possibly none for a list), or the
// dialog's failure.
struct NoChoice {};
using FileDialogChoice = std::variant<NoChoice, std::vector<std::shared_ptr<const FileDialogResult>>, loader::Error>;

// Waits for the dialog and turns its paths into results.
FileDialogChoice await_choice(FileDialogTask& dialog);

// The first chosen file; none when nothing was chosen or the dialog failed.
std::shared_ptr<const FileDialogResult> chosen_file(const FileDialogChoice& choice);

// A failed dialog is only logged, as a warning with `message` ("{}" the
// error's debug form): no event follows. Whether it failed.
bool log_dialog_failure(const FileDialogChoice& choice, fmt::format_string<std::string> message);

// One event of a file task to the listeners of an AVM1 FileReference (or
// FileReferenceList), the object itself first among the arguments; a
// listener's error becomes the task's Avm1Error, which ends the update.
loader::TaskResult broadcast_file_event(avm1::Activation& activation, avm1::Object target, const char* event,
                                        std::vector<avm1::Value> rest = {});

// AVM1 FileReference.browse and FileReferenceList.browse.
loader::LoaderTask file_dialog_task_avm1(UpdateContext& context, avm1::Object target, FileDialogTask dialog);
loader::LoaderTask file_list_dialog_task_avm1(UpdateContext& context, avm1::Object target, FileDialogTask dialog);

loader::LoaderTask file_dialog_task_avm2(UpdateContext& context, avm2::FileReferenceObject target,
                                         FileDialogTask dialog);
loader::LoaderTask save_dialog_task_avm2(UpdateContext& context, avm2::FileReferenceObject target,
                                         std::vector<std::uint8_t> bytes, FileDialogTask dialog);

// The updates, once the dialog closed. Browse: a chosen file becomes the
// object's file, then "select"; else "cancel". Save: the bytes are written
// first; then the file becomes the object's, "select", "open", "progress"
// (n of n) and "complete"; a write that fails is logged, and "ioError"
// #2038 takes the place of "progress" and "complete". No choice: "cancel".
// A failed dialog: "Error on file dialog: {}" for every browse,
// "Save dialog had an error {}" for the save, and nothing more.
// The AVM1 updates, in a "[File Dialog]" activation. Browse: the chosen file
// copied into the FileReference's record, then "onSelect"; else "onCancel".
// List: "fileList" (not enumerable, deletable or writable) set to a new
// FileReference per chosen file, then "onSelect"; else "onCancel".
loader::TaskResult deliver_browse_avm1(UpdateContext& context, avm1::Object target, const FileDialogChoice& choice);
loader::TaskResult deliver_list_browse_avm1(UpdateContext& context, avm1::Object target,
                                            const FileDialogChoice& choice);
void deliver_browse_avm2(UpdateContext& context, avm2::FileReferenceObject target, const FileDialogChoice& choice);
void deliver_save_avm2(UpdateContext& context, avm2::FileReferenceObject target, const std::vector<std::uint8_t>& bytes,
                       const FileDialogChoice& choice);

}  // namespace kestrune::file_dialog
