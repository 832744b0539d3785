#include "core/player/file_dialog.hpp"

#include "base/log.hpp"
#include "core/avm2/events.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::file_dialog {

namespace {

using Results = std::vector<std::shared_ptr<const FileDialogResult>>;

// The outcome of a dispatch does not concern the dialog: listeners' errors
// stay inside it.
void send(avm2::Context& cx, avm2::FileReferenceObject target, std::optional<avm2::EventObject> event) {
  if (event) (void)avm2::events::dispatch_event(cx, target, *event);
}

void send_plain(avm2::Context& cx, avm2::FileReferenceObject target, const char* type) {
  send(cx, target, avm2::EventObject::bare_default_event(cx, type));
}

// The first chosen file; none for no choice (or an empty one).
std::shared_ptr<const FileDialogResult> chosen(const FileDialogChoice& choice) {
  const Results* files = std::get_if<Results>(&choice);
  if (files == nullptr || files->empty()) return nullptr;
  return files->front();
}

// Waits for the dialog, releases it, then closes it and runs `deliver` in
// one update under the same lock.
template <class Deliver>
loader::LoaderTask dialog_task(UpdateContext& context, avm2::FileReferenceObject target, FileDialogTask dialog,
                               Deliver deliver) {
  using Data = avm2::FileReferenceObjectData;
  struct Task {
    LoadTaskHandles<Data> handles;
    FileDialogTask dialog;
    Deliver deliver;

    std::optional<loader::TaskResult> poll() {
      const FileDialogChoice choice = await_choice(dialog);
      dialog = nullptr;
      auto locked = lock_player_or_die(*handles.player);
      locked->ui().close_file_dialog();
      return locked->apply_update([&](UpdateContext& update) -> loader::TaskResult {
        deliver(update, avm2::FileReferenceObject(update.dynamic_roots.fetch(update.mc, handles.target)), choice);
        return {};
      });
    }
  };
  auto task = std::make_unique<Task>(Task{load_task_handles(context, target.ptr), std::move(dialog), std::move(deliver)});
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

}  // namespace

FileDialogChoice await_choice(FileDialogTask& dialog) {
  std::optional<std::vector<std::string>> paths = dialog ? dialog() : std::nullopt;
  if (!paths) return NoChoice{};
  Results files;
  files.reserve(paths->size());
  for (std::string& path : *paths) files.push_back(std::make_shared<const FileDialogResult>(std::move(path)));
  return files;
}

loader::LoaderTask file_dialog_task_avm2(UpdateContext& context, avm2::FileReferenceObject target,
                                         FileDialogTask dialog) {
  return dialog_task(context, target, std::move(dialog),
                     [](UpdateContext& update, avm2::FileReferenceObject object, const FileDialogChoice& choice) {
                       deliver_browse_avm2(update, object, choice);
                     });
}

loader::LoaderTask save_dialog_task_avm2(UpdateContext& context, avm2::FileReferenceObject target,
                                         std::vector<std::uint8_t> bytes, FileDialogTask dialog) {
  return dialog_task(context, target, std::move(dialog),
                     [bytes = std::move(bytes)](UpdateContext& update, avm2::FileReferenceObject object,
                                                const FileDialogChoice& choice) {
                       deliver_save_avm2(update, object, bytes, choice);
                     });
}

void deliver_browse_avm2(UpdateContext& context, avm2::FileReferenceObject target, const FileDialogChoice& choice) {
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  auto file = chosen(choice);
  if (!file) {
    send_plain(cx, target, "cancel");
    return;
  }
  target.set_file(cx.mc, std::move(file));
  send_plain(cx, target, "select");
}

void deliver_save_avm2(UpdateContext& context, avm2::FileReferenceObject target, const std::vector<std::uint8_t>& bytes,
                       const FileDialogChoice& choice) {
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  auto file = chosen(choice);
  if (!file) {
    send_plain(cx, target, "cancel");
    return;
  }
  const bool written = file->write_contents(bytes);
  if (!written) base::log::error(loader::kLogTarget, "Could not write the saved file {}", file->path().string());
  target.set_file(cx.mc, std::move(file));
  send_plain(cx, target, "select");
  send_plain(cx, target, "open");
  if (!written) {
    send(cx, target,
         avm2::EventObject::io_error_event(cx, AvmString::new_static(cx.mc, "Error #2038: File I/O Error."), 2038));
    return;
  }
  const double n = static_cast<double>(bytes.size());
  send(cx, target, avm2::EventObject::progress_event(cx, "progress", n, n));
  send_plain(cx, target, "complete");
}

}  // namespace kestrune::file_dialog
