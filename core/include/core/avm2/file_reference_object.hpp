#pragma once
// FileReferenceObject: the AS3 FileReference. It holds the file its last
// successful dialog chose (none before), and whether `load` has run.
#include <memory>

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "core/runtime/backend/file_dialog_result.hpp"

namespace kestrune::avm2 {

struct FileReferenceState {
  std::shared_ptr<const FileDialogResult> file;
  bool loaded = false;
};

class FileReferenceObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  const BorrowCell<FileReferenceState>& state() const { return state_; }

private:
  BorrowCell<FileReferenceState> state_;
};

class FileReferenceObject
    : public TypedObject<ObjectKind::FileReferenceObject, FileReferenceObjectData, FileReferenceObject> {
public:
  using TypedObject::TypedObject;
  static FileReferenceObject make(Context& cx, gc::Gc<ClassObjectData> class_object) {
    return FileReferenceObject(ScriptObject::instance_record<FileReferenceObjectData>(cx.mc, class_object));
  }
  std::shared_ptr<const FileDialogResult> file() const { return (*this)->state().borrow()->file; }
  bool loaded() const { return (*this)->state().borrow()->loaded; }
  // The chosen file replaces the earlier one; the loaded flag stays.
  void set_file(gc::Mutation& mc, std::shared_ptr<const FileDialogResult> file) const {
    (*this)->state().borrow_mut(mc, ptr)->file = std::move(file);
  }
  void set_loaded(gc::Mutation& mc) const { (*this)->state().borrow_mut(mc, ptr)->loaded = true; }
};

}  // namespace kestrune::avm2
