/*
 * Turns the answer of a file dialog into script events for AVM1 and AVM2 file references. Each
 * task function wraps a dialog callable and its target in a loader task; when polled, the task
 * waits for the answer, then locks the player, closes the dialog and hands the choice to a deliver
 * function. The choice is one of three things: an error, which is logged and raises no event; no
 * choice, which raises a cancel event; or the files. The target's state is filled in before the
 * select event, so handlers can read it.
 */
#include "core/player/file_dialog.hpp"

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/as_broadcaster.hpp"
#include "core/avm1/globals/file_reference.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm2/events.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::file_dialog {

namespace {

using Results = std::vector<std::shared_ptr<const FileDialogResult>>;

constexpr std::string_view kActivationName = "[File Dialog]";
constexpr const char* kBrowseFailure = "Error on file dialog: {}";

// The outcome of a dispatch does not concern the dialog: listeners' errors
// stay inside it.
void send(avm2::Context& cx, avm2::FileReferenceObject target, std::optional<avm2::EventObject> event) {
  if (event) (void)avm2::events::dispatch_event(cx, target, *event);
}

void send_plain(avm2::Context& cx, avm2::FileReferenceObject target, const char* type) {
  send(cx, target, avm2::EventObject::bare_default_event(cx, type));
}

// Waits for the dialog, releases it, then closes it and runs `deliver` in
// one update under the same lock; `deliver`'s result is the task's.
template <class Data, class Deliver>
loader::LoaderTask dialog_task(UpdateContext& context, gc::Gc<Data> target, FileDialogTask dialog, Deliver deliver) {
  struct Task {
    LoadTaskHandles<Data> handles;
    FileDialogTask dialog;
    Deliver deliver;

    // The answer is awaited before the lock is taken, so this task does not hold the player while
    // the dialog is open. The first call already gives the final result; nullopt is never
    // returned.
    std::optional<loader::TaskResult> poll() {
      const FileDialogChoice choice = await_choice(dialog);
      dialog = nullptr;
      auto locked = lock_player_or_die(*handles.player);
      locked->ui().close_file_dialog();
      return locked->apply_update([&](UpdateContext& update) -> loader::TaskResult {
        // The target is kept as a dynamic root handle while the dialog is open and becomes a
        // pointer again only inside the update.
        return deliver(update, update.dynamic_roots.fetch(update.mc, handles.target), choice);
      });
    }
  };
  auto task = std::make_unique<Task>(Task{load_task_handles(context, target), std::move(dialog), std::move(deliver)});
  // The lambda is not mutable, so it reaches the task through a pointer; poll can then still
  // change the task's fields.
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

using Avm1Record = gc::CellObject<avm1::ObjectData>;

template <class Deliver>
loader::LoaderTask avm1_dialog_task(UpdateContext& context, avm1::Object target, FileDialogTask dialog,
                                    Deliver deliver) {
  return dialog_task(context, target.cell().as_gc(), std::move(dialog),
                     [deliver](UpdateContext& update, gc::Gc<Avm1Record> object, const FileDialogChoice& choice) {
                       return deliver(update, avm1::Object(object), choice);
                     });
}

// The deliver functions on this side return nothing, so the task reports success even when the
// dialog failed or a listener raised an error.
template <class Deliver>
loader::LoaderTask avm2_dialog_task(UpdateContext& context, avm2::FileReferenceObject target, FileDialogTask dialog,
                                    Deliver deliver) {
  using Data = avm2::FileReferenceObjectData;
  return dialog_task(context, target.ptr, std::move(dialog),
                     [deliver = std::move(deliver)](UpdateContext& update, gc::Gc<Data> object,
                                                    const FileDialogChoice& choice) -> loader::TaskResult {
                       deliver(update, avm2::FileReferenceObject(object), choice);
                       return {};
                     });
}

}  // namespace

// The file of a single-file dialog: the first of the list, so three files give the first one. Null
// stands for an error, no choice and an empty list alike, which is why callers rule out the error
// with log_dialog_failure beforehand.
std::shared_ptr<const FileDialogResult> chosen_file(const FileDialogChoice& choice) {
  const Results* files = std::get_if<Results>(&choice);
  if (files == nullptr || files->empty()) return nullptr;
  return files->front();
}

// True means the choice was an error and has been logged; callers then stop without telling the
// script. The message needs a placeholder for the error text.
bool log_dialog_failure(const FileDialogChoice& choice, fmt::format_string<std::string> message) {
  const auto* error = std::get_if<loader::Error>(&choice);
  if (error == nullptr) return false;
  base::log::warn(loader::kLogTarget, message, error->debug());
  return true;
}

loader::TaskResult broadcast_file_event(avm1::Activation& activation, avm1::Object target, const char* event,
                                        std::vector<avm1::Value> rest) {
  // Listeners get the target first, then the extra values: onProgress with 5 and 5 arrives as
  // target, 5, 5.
  std::vector<avm1::Value> args{avm1::Value(target)};
  args.insert(args.end(), rest.begin(), rest.end());
  auto sent = avm1::as_broadcaster::broadcast_internal(activation, target, args,
                                                       AvmString::new_static(activation.mc(), event));
  // A script error becomes the task's result here, while the AVM2 side drops it.
  if (!sent) return std::unexpected(loader::Error::avm1_error(sent.error().message()));
  return {};
}

loader::LoaderTask file_dialog_task_avm1(UpdateContext& context, avm1::Object target, FileDialogTask dialog) {
  return avm1_dialog_task(context, target, std::move(dialog), deliver_browse_avm1);
}

loader::LoaderTask file_list_dialog_task_avm1(UpdateContext& context, avm1::Object target, FileDialogTask dialog) {
  return avm1_dialog_task(context, target, std::move(dialog), deliver_list_browse_avm1);
}

loader::TaskResult deliver_browse_avm1(UpdateContext& context, avm1::Object target, const FileDialogChoice& choice) {
  if (log_dialog_failure(choice, kBrowseFailure)) return {};
  return data_loads::in_level_activation(context, kActivationName, [&](avm1::Activation& activation) {
    const auto file = chosen_file(choice);
    if (!file) return broadcast_file_event(activation, target, "onCancel");
    // Looked up only after the cancel case, so a target without the native record is fatal only
    // when a file was chosen.
    const auto* payload = target.native().get<avm1::native::FileReference>();
    if (payload == nullptr) base::fatal("NativeObject must be FileReference");
    avm1::init_from_dialog_result(activation, payload->record, *file);
    return broadcast_file_event(activation, target, "onSelect");
  });
}

loader::TaskResult deliver_list_browse_avm1(UpdateContext& context, avm1::Object target,
                                            const FileDialogChoice& choice) {
  if (log_dialog_failure(choice, kBrowseFailure)) return {};
  return data_loads::in_level_activation(context, kActivationName, [&](avm1::Activation& activation) {
    const Results* files = std::get_if<Results>(&choice);
    // chosen_file is not used here: an empty list still goes on to onSelect, and only a missing
    // list cancels.
    if (files == nullptr) return broadcast_file_event(activation, target, "onCancel");
    const avm1::Object list = avm1::file_list_array(activation, *files);
    target.define_value(activation.mc(), AvmString::new_static(activation.mc(), "fileList"), avm1::Value(list),
                        avm1::Attribute::DONT_ENUM | avm1::Attribute::DONT_DELETE | avm1::Attribute::READ_ONLY);
    return broadcast_file_event(activation, target, "onSelect");
  });
}

// Flattens the dialog's nested answer into one variant. A missing callable and an answer without
// paths both become NoChoice, a failure keeps its error, and two paths give a list of two results
// in the same order.
FileDialogChoice await_choice(FileDialogTask& dialog) {
  if (!dialog) return NoChoice{};
  FileDialogAnswer answer = dialog();
  if (!answer) return std::move(answer).error();
  std::optional<std::vector<std::string>>& paths = *answer;
  if (!paths) return NoChoice{};
  Results files;
  files.reserve(paths->size());
  for (std::string& path : *paths) files.push_back(std::make_shared<const FileDialogResult>(std::move(path)));
  return files;
}

loader::LoaderTask file_dialog_task_avm2(UpdateContext& context, avm2::FileReferenceObject target,
                                         FileDialogTask dialog) {
  return avm2_dialog_task(context, target, std::move(dialog),
                     [](UpdateContext& update, avm2::FileReferenceObject object, const FileDialogChoice& choice) {
                       deliver_browse_avm2(update, object, choice);
                     });
}

loader::LoaderTask save_dialog_task_avm2(UpdateContext& context, avm2::FileReferenceObject target,
                                         std::vector<std::uint8_t> bytes, FileDialogTask dialog) {
  return avm2_dialog_task(context, target, std::move(dialog),
                     [bytes = std::move(bytes)](UpdateContext& update, avm2::FileReferenceObject object,
                                                const FileDialogChoice& choice) {
                       deliver_save_avm2(update, object, bytes, choice);
                     });
}

void deliver_browse_avm2(UpdateContext& context, avm2::FileReferenceObject target, const FileDialogChoice& choice) {
  if (log_dialog_failure(choice, kBrowseFailure)) return;
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  auto file = chosen_file(choice);
  if (!file) {
    send_plain(cx, target, "cancel");
    return;
  }
  target.set_file(cx.mc, std::move(file));
  send_plain(cx, target, "select");
}

// The file is written before any event goes out. Success sends select, open, progress and
// complete; a failed write sends select, open and an I/O error; no file sends only cancel.
void deliver_save_avm2(UpdateContext& context, avm2::FileReferenceObject target, const std::vector<std::uint8_t>& bytes,
                       const FileDialogChoice& choice) {
  if (log_dialog_failure(choice, "Save dialog had an error {}")) return;
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  auto file = chosen_file(choice);
  if (!file) {
    send_plain(cx, target, "cancel");
    return;
  }
  const bool written = file->write_contents(bytes);
  // Must come before the move below, which leaves file empty.
  if (!written) base::log::error(loader::kLogTarget, "Could not write the saved file {}", file->path().string());
  target.set_file(cx.mc, std::move(file));
  send_plain(cx, target, "select");
  send_plain(cx, target, "open");
  if (!written) {
    send(cx, target,
         avm2::EventObject::io_error_event(cx, AvmString::new_static(cx.mc, "Error #2038: File I/O Error."), 2038));
    return;
  }
  // The write is finished by now, so a single progress event reports it whole: 5 bytes give 5 of
  // 5.
  const double n = static_cast<double>(bytes.size());
  send(cx, target, avm2::EventObject::progress_event(cx, "progress", n, n));
  send_plain(cx, target, "complete");
}

}  // namespace kestrune::file_dialog
