// Natives of flash.net::FileReference: the open and save dialogs (their
// answers arrive through tasks of the player), reading the chosen file into
// memory, and the getters that describe it.
#include <fmt/format.h>

#include "as3_builtins/slots.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/file_reference_object.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/system_classes.hpp"

namespace kestrune::avm2::globals::flash::net::file_reference {

namespace {

namespace filter_slots = as3_builtins::slots::flash::net::file_filter;

// The conversion is lossy: text that has no valid UTF-8 form is replaced instead of causing an
// error.
std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

// A non-empty String slot's text; none for anything else.
std::optional<std::string> text_slot(Object object, std::uint32_t slot) {
  // The slot's value is never converted, so null and numbers count as missing text, the same as an
  // empty string.
  const Value v = object->get_slot(slot);
  if (!v.is_string()) return std::nullopt;
  std::string text = utf8_of(v.as_string());
  if (text.empty()) return std::nullopt;
  return text;
}

// Every element from 0 up must be a FileFilter with a description and an
// extension; a hole counts as a wrong element.
Result<std::vector<FileFilter>> filters_of(Context& cx, Value list) {
  // Gives either the complete list or an error; one bad element rejects the whole call. A null or
  // undefined list is valid and means no filters, while any other value that isn't an Array is
  // malformed.
  std::vector<FileFilter> filters;
  if (list.is_null_or_undefined()) return filters;
  const auto array = ArrayObject::from(list);
  const auto malformed = [&] { return std::unexpected(error::make_error(cx, ErrorId::FileFilterFormat)); };
  if (!array) return malformed();
  const gc::Gc<Class> filter_class = cx.avm2.class_defs().file_filter;
  const std::uint64_t length = (*array)->storage().borrow()->length();
  for (std::uint64_t i = 0; i < length; ++i) {
    const std::optional<Value> element = array_object::get_element(*array, i);
    // The type check has to come before the slot reads below, because the slot numbers only have
    // meaning on a FileFilter.
    if (!element || !element->is_of_type(filter_class)) return malformed();
    const Object filter = element->as_object();
    auto description = text_slot(filter, filter_slots::_description);
    auto extensions = text_slot(filter, filter_slots::_extension);
    if (!description || !extensions) return malformed();
    // The Mac type is optional: a missing or empty one is passed on as no value and doesn't reject
    // the filter.
    filters.push_back(FileFilter{std::move(*description), std::move(*extensions), text_slot(filter, filter_slots::_mac_type)});
  }
  return filters;
}

std::optional<FileReferenceObject> self(Value receiver) { return FileReferenceObject::from(receiver); }

// The receiver's chosen file; #2037 before any dialog chose one.
Result<std::shared_ptr<const FileDialogResult>> chosen_file(Context& cx, Value receiver) {
  // Shared by load and by the getters that throw when no file has been chosen. A result also
  // proves that the receiver is a FileReference, which load relies on. The shared pointer keeps
  // the file's description alive for the whole call.
  const auto object = self(receiver);
  std::shared_ptr<const FileDialogResult> file = object ? object->file() : nullptr;
  if (!file) return std::unexpected(error::make_error(cx, ErrorId::CallOutOfSequence));
  return file;
}

// Accepts an empty event so that callers can pass the factory's result straight on; nothing is
// sent then. The result of the dispatch is dropped, so it can't interrupt the sequence in load.
void send(Context& cx, FileReferenceObject target, std::optional<EventObject> event) {
  if (event) (void)avm2::events::dispatch_event(cx, target, *event);
}

// Takes the time in milliseconds and builds a script Date by calling its constructor with that one
// number. An unknown time becomes null, not an error.
Result<Value> date_of(Context& cx, std::optional<double> millis) {
  if (!millis) return Value::null();
  const Value argument(*millis);
  return ClassObject::construct(cx, cx.avm2.classes().date, std::span<const Value>(&argument, 1));
}

}  // namespace

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(FileReferenceObject::make(cx, class_object));
}

// Returns true once the dialog is open, which says nothing about the user's choice; that arrives
// later through the spawned task. False means that no dialog could be opened.
Result<Value> browse(Context& cx, Value receiver, std::span<const Value> args) {
  // Filters are checked before the player, so a malformed list raises its error even when no
  // dialog could be shown.
  std::vector<FileFilter> filters = OSTREL_TRY(filters_of(cx, arg(args, 0)));
  const auto object = self(receiver);
  if (!object || !cx.player) return Value(false);
  std::optional<FileDialogTask> dialog = cx.player->ui().display_file_open_dialog(filters);
  if (!dialog) return Value(false);
  cx.player->spawn_file_dialog(*object, std::move(*dialog));
  return Value(true);
}

// Two "open" events, the first with nothing loaded yet; listeners run
// before the next event is made.
Result<Value> load(Context& cx, Value receiver, std::span<const Value>) {
  const auto file = OSTREL_TRY(chosen_file(cx, receiver));
  // Needs no check of its own, since chosen_file has already failed for any receiver that isn't a
  // FileReference.
  const FileReferenceObject object = *self(receiver);
  // Read once, so both progress events report the same total whatever the listeners do in between.
  // An unknown size is reported as 0.
  const double size = static_cast<double>(file->size().value_or(0));
  send(cx, object, EventObject::bare_default_event(cx, "open"));
  send(cx, object, EventObject::progress_event(cx, "progress", 0.0, size));
  send(cx, object, EventObject::bare_default_event(cx, "open"));
  send(cx, object, EventObject::progress_event(cx, "progress", size, size));
  // Must come before the complete event: get_data returns null until this flag is set, and
  // listeners of complete usually read the data. During a first load, listeners of the earlier
  // events still see null.
  object.set_loaded(cx.mc);
  send(cx, object, EventObject::bare_default_event(cx, "complete"));
  return Value();
}

// Opens the save dialog for the given bytes and returns at once; the task takes ownership of the
// bytes and deals with the answer. An argument that isn't a ByteArray means an empty file.
Result<Value> save_internal(Context& cx, Value receiver, std::span<const Value> args) {
  std::vector<std::uint8_t> bytes;
  if (const auto data = ByteArrayObject::from(arg(args, 0))) {
    auto storage = (*data)->storage().borrow_mut(cx.mc, data->ptr);
    // The buffer is taken over instead of copied, which leaves the caller's array empty. The clear
    // below puts the storage back into a known state, because a moved-from vector has unspecified
    // contents.
    bytes = std::move(storage->bytes);
    storage->clear();
  }
  const Value name_value = arg(args, 1);
  const std::string file_name =
      name_value.is_null_or_undefined() ? std::string() : utf8_of(OSTREL_TRY(name_value.coerce_to_string(cx)));
  const auto object = self(receiver);
  // Unlike browse, which returns false, this raises the busy error both when there is no player
  // and when the dialog can't be opened.
  if (!object || !cx.player) return std::unexpected(error::make_error(cx, ErrorId::FileReferenceBusy));
  const std::string title = fmt::format("Select location to save the file {}", file_name);
  std::optional<FileDialogTask> dialog = cx.player->ui().display_file_save_dialog(file_name, title);
  if (!dialog) return std::unexpected(error::make_error(cx, ErrorId::FileReferenceBusy));
  cx.player->spawn_save_dialog(*object, std::move(bytes), std::move(*dialog));
  return Value();
}

Result<Value> get_name(Context& cx, Value receiver, std::span<const Value>) {
  const auto file = OSTREL_TRY(chosen_file(cx, receiver));
  return Value(AvmString::new_utf8(cx.mc, file->file_name()));
}

Result<Value> get_size(Context& cx, Value receiver, std::span<const Value>) {
  const auto file = OSTREL_TRY(chosen_file(cx, receiver));
  // An unknown size is given as 0, the same as for an empty file. The value is a double, as a file
  // can be larger than a 32-bit integer can hold.
  return Value(static_cast<double>(file->size().value_or(0)));
}

Result<Value> get_type(Context& cx, Value receiver, std::span<const Value>) {
  const auto file = OSTREL_TRY(chosen_file(cx, receiver));
  const auto type = file->file_type();
  // A file without a known type gives an empty string instead of null.
  return type ? Value(AvmString::new_utf8(cx.mc, *type)) : Value(cx.common().empty_string());
}

Result<Value> get_creation_date(Context& cx, Value receiver, std::span<const Value>) {
  const auto file = OSTREL_TRY(chosen_file(cx, receiver));
  return date_of(cx, file->creation_date());
}

Result<Value> get_modification_date(Context& cx, Value receiver, std::span<const Value>) {
  const auto file = OSTREL_TRY(chosen_file(cx, receiver));
  return date_of(cx, file->modification_date());
}

// Unlike the other getters, this returns null instead of throwing when no file is chosen. A chosen
// file also gives null until load has marked it as loaded.
Result<Value> get_data(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = self(receiver);
  const auto file = object ? object->file() : nullptr;
  if (!file || !object->loaded()) return Value::null();
  // Every read makes a new ByteArray object, so two reads never give the same object and script
  // should keep the first one if it needs it again.
  return Value(Object(ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, file->contents())));
}

}  // namespace kestrune::avm2::globals::flash::net::file_reference
