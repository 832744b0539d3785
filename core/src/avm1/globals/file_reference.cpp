/*
 * Lets scripts pick files through the host's dialogs, inspect them, and upload or download. A
 * FileReference object carries a FileReferenceRecord as its native data; its getters read that
 * record, and init_from_dialog_result fills it from a dialog result. browse, upload and download
 * check their arguments, hand the work to PlayerServices and return true at once, so true means
 * started, not finished. The list class shares browse's filter parsing, and file_list_array turns
 * several results into an array of filled FileReference objects. upload needs a filled record;
 * download does not.
 */
#include "core/avm1/globals/file_reference.hpp"

#include "common/url.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/script_object.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1 {

namespace {

using Record = gc::GcCell<FileReferenceRecord>;

// No time, a constructor that fails and a result that is not an object all end as no date; the
// error is dropped, not passed on.
std::optional<Object> date_of(Activation& activation, std::optional<double> time) {
  if (!time) return std::nullopt;
  const Value args[] = {Value(*time)};
  auto made = activation.prototypes().date_constructor.construct(activation, args);
  if (!made) return std::nullopt;
  return made->as_object();
}

}  // namespace

void init_from_dialog_result(Activation& activation, Record record, const FileDialogResult& result) {
  // The dates are built before the record is borrowed for writing, because running the Date
  // constructor under that borrow could reach the record again.
  const std::optional<Object> created = date_of(activation, result.creation_date());
  const std::optional<Object> modified = date_of(activation, result.modification_date());
  auto fields = record.borrow_mut(activation.mc());
  fields->initialised = true;
  // A missing date keeps the one from an earlier choice, while the fields below are overwritten
  // even when the result has no value for them.
  if (created) fields->creation_date = created;
  if (modified) fields->modification_date = modified;
  fields->type = result.file_type();
  fields->name = result.file_name();
  fields->creator = result.creator();
  fields->size = result.size().transform([](std::uint64_t n) { return static_cast<double>(n); });
  fields->contents = result.contents();
}

// Makes a separate object and record for each result, in the order given. The pointers must not be
// null, as each is dereferenced.
Object file_list_array(Activation& activation, std::span<const std::shared_ptr<const FileDialogResult>> results) {
  std::vector<Value> files;
  files.reserve(results.size());
  for (const auto& result : results) {
    const Record record = Record::make(activation.mc());
    const Object file = Object::make(activation.strings(), Value(activation.prototypes().file_reference),
                                     NativeObject(native::FileReference{record}));
    init_from_dialog_result(activation, record, *result);
    files.emplace_back(file);
  }
  return array_object::from_values(activation.strings(), activation.prototypes().array, files);
}

namespace globals::file_reference {

namespace {

std::optional<Record> record_of(Object object) {
  if (const auto* p = object.native().get<native::FileReference>()) return p->record;
  return std::nullopt;
}

// Guards the natives that need a record: on a receiver without one, f does not run and the script
// gets undefined.
template <class F>
Result<Value> on_file(Object self, F&& f) {
  const auto record = record_of(self);
  if (!record) return Value();
  return f(*record);
}

std::string utf8_of(AvmString text) { return text.as_wstr().to_utf8_lossy().into_string(); }

Value text_or_undefined(Activation& activation, const std::optional<std::string>& text) {
  if (!text) return Value();
  return Value(AvmString::new_utf8(activation.mc(), *text));
}

template <std::optional<std::string> FileReferenceRecord::*Field>
Result<Value> get_text(Activation& activation, Object self, std::span<const Value>) {
  return on_file(self, [&](Record r) -> Result<Value> { return text_or_undefined(activation, (*r.borrow()).*Field); });
}

template <std::optional<Object> FileReferenceRecord::*Field>
Result<Value> get_date(Activation&, Object self, std::span<const Value>) {
  return on_file(self, [&](Record r) -> Result<Value> {
    const std::optional<Object>& date = (*r.borrow()).*Field;
    return date ? Value(*date) : Value();
  });
}

Result<Value> get_size(Activation&, Object self, std::span<const Value>) {
  return on_file(self, [&](Record r) -> Result<Value> {
    const std::optional<double> size = r.borrow()->size;
    return size ? Value(*size) : Value();
  });
}

Result<Value> get_post_data(Activation& activation, Object self, std::span<const Value>) {
  return on_file(self, [&](Record r) -> Result<Value> {
    // Unlike the other properties, unset post data reads as an empty string.
    const std::optional<AvmString> data = r.borrow()->post_data;
    return Value(data ? *data : AvmString::new_static(activation.mc(), ""));
  });
}

Result<Value> set_post_data(Activation& activation, Object self, std::span<const Value> args) {
  return on_file(self, [&](Record r) -> Result<Value> {
    // Conversion comes before the mutable borrow since it may run script that uses this same
    // object; if it throws, the old data stays.
    const AvmString data = OSTREL_TRY(args::at(args, 0).to_string(activation));
    r.borrow_mut(activation.mc())->post_data = data;
    return Value();
  });
}

// A filter's field when the filter itself holds it; a read that throws
// counts as absent.
Result<std::optional<std::string>> own_text(Activation& activation, Object filter, const char* name) {
  const AvmString key = AvmString::new_static(activation.mc(), name);
  if (!filter.has_own_property(activation, key)) return std::optional<std::string>();
  auto value = filter.get(activation, key);
  if (!value) return std::optional<std::string>();
  // Only the read is forgiven: an error while converting the value to text is passed to the
  // caller.
  const AvmString text = OSTREL_TRY(value->to_string(activation));
  return std::optional<std::string>(utf8_of(text));
}

// Both browse natives: the filters, then the dialog `ask` opens, handed to
// `spawn`; false when the filters are not a list of filters or there is no
// dialog.
template <class Ask, class Spawn>
Result<Value> browse_with(Activation& activation, std::span<const Value> args, Ask ask, Spawn spawn) {
  // Filters are parsed first, so a throwing filter surfaces even when there is no UI backend; a
  // null ui counts as no dialog.
  const auto filters = OSTREL_TRY(file_filters(activation, args));
  if (!filters) return Value(false);
  UiBackend* ui = activation.context().player.ui();
  std::optional<FileDialogTask> dialog = ui ? ask(*ui, *filters) : std::nullopt;
  if (!dialog) return Value(false);
  spawn(activation.context().player, std::move(*dialog));
  return Value(true);
}

Result<Value> browse(Activation& activation, Object self, std::span<const Value> args) {
  return on_file(self, [&](Record) -> Result<Value> {
    return browse_with(
        activation, args, [](UiBackend& ui, const auto& filters) { return ui.display_file_open_dialog(filters); },
        [&](PlayerServices& player, FileDialogTask dialog) { player.spawn_file_dialog(self, std::move(dialog)); });
  });
}

Result<Value> upload(Activation& activation, Object self, std::span<const Value> args) {
  return on_file(self, [&](Record r) -> Result<Value> {
    // initialised is set by init_from_dialog_result, so an object that has not yet received a
    // dialog result cannot upload.
    if (!r.borrow()->initialised || args.empty()) return Value(false);
    const std::string url = utf8_of(OSTREL_TRY(args[0].to_string(activation)));
    const auto parsed = url::parse_absolute(url);
    // Relative addresses fail to parse as absolute and are refused along with schemes other than
    // http and https.
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return Value(false);
    const FileReferenceRecord& fields = *r.borrow();
    // The URL goes on as the script wrote it, not in its parsed form; a file without a name is
    // sent as "file".
    activation.context().player.spawn_file_upload(self, fields.contents, fields.name.value_or("file"), url);
    return Value(true);
  });
}

Result<Value> download(Activation& activation, Object self, std::span<const Value> args) {
  return on_file(self, [&](Record) -> Result<Value> {
    if (args.empty()) return Value(false);
    const std::string url = utf8_of(OSTREL_TRY(args[0].to_string(activation)));
    const auto parsed = url::parse_absolute(url);
    if (!parsed) return Value(false);
    std::string file_name;
    // Without a second argument the suggested name is what follows the last slash of the path:
    // "/files/a.zip" gives "a.zip" and "/files/" gives an empty name.
    if (args.size() == 1) {
      const std::size_t slash = parsed->path.rfind('/');
      file_name = slash == std::string::npos ? parsed->path : parsed->path.substr(slash + 1);
    } else {
      file_name = utf8_of(OSTREL_TRY(args[1].to_string(activation)));
    }
    // An absolute URL may have no host, and the dialog title then needs a placeholder.
    const std::string title =
        "Select location for download from " + (parsed->host.empty() ? std::string("<unknown domain>") : parsed->host);
    UiBackend* ui = activation.context().player.ui();
    std::optional<FileDialogTask> dialog = ui ? ui->display_file_save_dialog(file_name, title) : std::nullopt;
    if (!dialog) return Value(false);
    activation.context().player.spawn_file_download(self, url, std::move(*dialog));
    return Value(true);
  });
}

Result<Value> cancel(Activation& activation, Object self, std::span<const Value>) {
  return on_file(self, [&](Record) -> Result<Value> {
    report_stub(activation, "FileReference", "cancel");
    return Value();
  });
}

// Works without on_file, so the receiver needs no record of its own.
Result<Value> list_browse(Activation& activation, Object self, std::span<const Value> args) {
  return browse_with(
      activation, args, [](UiBackend& ui, const auto& filters) { return ui.display_file_list_dialog(filters); },
      [&](PlayerServices& player, FileDialogTask dialog) { player.spawn_file_list_dialog(self, std::move(dialog)); });
}

}  // namespace

// Three outcomes: an error from script conversion, no value for an unusable list, or the parsed
// filters. The callers' false comes from the second. No argument at all gives an empty vector and
// is valid, while an explicit undefined or an empty array is not.
Result<std::optional<std::vector<FileFilter>>> file_filters(Activation& activation, std::span<const Value> args) {
  using Filters = std::optional<std::vector<FileFilter>>;
  if (args.empty()) return Filters(std::vector<FileFilter>{});
  const std::optional<Object> list = args[0].as_object();
  if (!list) return Filters();
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, *list));
  if (length <= 0) return Filters();
  std::vector<FileFilter> filters;
  for (std::int32_t i = 0; i < length; ++i) {
    // A missing element ends the walk at once, so a huge length costs what
    // the list holds.
    const std::optional<Object> filter = get_element(activation, *list, i).as_object();
    if (!filter) return Filters();
    std::optional<std::string> description = OSTREL_TRY(own_text(activation, *filter, "description"));
    std::optional<std::string> extension = OSTREL_TRY(own_text(activation, *filter, "extension"));
    // One bad entry rejects the whole list, not just itself. Description and extension must both
    // be non-empty; macType below is optional and may be empty.
    if (!description || !extension || description->empty() || extension->empty()) return Filters();
    std::optional<std::string> mac_type = OSTREL_TRY(own_text(activation, *filter, "macType"));
    filters.push_back(FileFilter{std::move(*description), std::move(*extension), std::move(mac_type)});
  }
  return Filters(std::move(filters));
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value>) {
  // Only an object without native data gets a record, so constructing again on the same object
  // keeps its state and other native kinds are not overwritten.
  if (self.native_is(NativeKind::None))
    self.set_native(activation.mc(), NativeObject(native::FileReference{Record::make(activation.mc())}));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::property("name", get_text<&FileReferenceRecord::name>, nullptr, DE),
      decl::property("type", get_text<&FileReferenceRecord::type>, nullptr, DE),
      decl::property("size", get_size, nullptr, DE),
      decl::property("modificationDate", get_date<&FileReferenceRecord::modification_date>, nullptr, DE),
      decl::property("creationDate", get_date<&FileReferenceRecord::creation_date>, nullptr, DE),
      decl::property("creator", get_text<&FileReferenceRecord::creator>, nullptr, DE),
      decl::property("postData", get_post_data, set_post_data, DE),
      decl::method("browse", browse, DE),
      decl::method("upload", upload, DE),
      decl::method("download", download, DE),
      decl::method("cancel", cancel, DE),
  };
  return t;
}

std::span<const Declaration> list_prototype_declarations() {
  static const Declaration t[] = {decl::method("browse", list_browse)};
  return t;
}

}  // namespace globals::file_reference

}  // namespace kestrune::avm1
