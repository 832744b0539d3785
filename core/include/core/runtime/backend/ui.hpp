#pragma once
// The user-interface backend: cursor, clipboard, full screen, virtual
// keyboard, the user's language, device fonts and file dialogs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "core/loader/error.hpp"
#include "core/runtime/backend/type_id.hpp"
#include "core/runtime/i18n.hpp"

namespace kestrune {

enum class MouseCursor : std::uint8_t { Arrow = 0, Hand = 1, IBeam = 2 };

// Why full screen was not entered: the platform refused, or its own text.
enum class FullscreenRefusal : std::uint8_t { NotAllowed };
using FullscreenError = std::variant<FullscreenRefusal, std::string>;

struct FontQuery {
  std::string name;
  bool is_bold = false;
  bool is_italic = false;
  friend bool operator==(const FontQuery&, const FontQuery&) = default;
};
// Hands a found device font's file bytes to the font registry.
using DeviceFontRegistration = std::function<void(const FontQuery& query, std::vector<std::uint8_t> font_data)>;

struct FileFilter {
  std::string description;
  std::string extensions;
  std::optional<std::string> platform_type;
};
// What a dialog answered: the chosen paths, none when the user closed it
// without choosing, or the dialog's own failure.
using FileDialogAnswer = base::Result<std::optional<std::vector<std::string>>, loader::Error>;
// A dialog still open: one call waits for it and gives its answer.
using FileDialogTask = std::function<FileDialogAnswer()>;

class UiBackend {
public:
  virtual ~UiBackend() = default;
  virtual BackendTypeId type_id() const = 0;
  virtual bool mouse_visible() const = 0;
  virtual void set_mouse_visible(bool visible) = 0;
  virtual void set_mouse_cursor(MouseCursor cursor) = 0;
  virtual std::string clipboard_content() const = 0;
  virtual bool has_clipboard_content() const = 0;
  virtual void set_clipboard_content(const std::string& text) = 0;
  virtual base::Result<void, FullscreenError> set_fullscreen(bool fullscreen) = 0;
  // A message for the host to show (the flag and its text), and the end of it.
  // The engine never calls these, nor `update`; a host may leave them empty.
  virtual void display_message(bool flag, const std::string& text) = 0;
  virtual void close_message() = 0;
  virtual void open_virtual_keyboard() = 0;
  virtual void close_virtual_keyboard() = 0;
  virtual LanguageIdentifier language() const = 0;
  virtual void display_unsupported_video(const std::string& url) = 0;
  virtual void load_device_font(const std::string& name, const DeviceFontRegistration& registration) = 0;
  virtual std::vector<FontQuery> list_device_fonts(const FontQuery& query,
                                                   const DeviceFontRegistration& registration) = 0;
  virtual std::optional<FileDialogTask> display_file_open_dialog(const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<FileDialogTask> display_file_list_dialog(const std::vector<FileFilter>& filters) = 0;
  // `file_name` is the name offered; `title` the dialog's title.
  virtual std::optional<FileDialogTask> display_file_save_dialog(const std::string& file_name,
                                                                 const std::string& title) = 0;
  // The dialog a task waited on has answered; another may open now.
  virtual void close_file_dialog() = 0;
  virtual void update() = 0;
};

// No window to talk to: everything succeeds quietly, the language is en-US,
// and file dialogs are cancelled at once.
class NullUiBackend : public UiBackend {
public:
  BackendTypeId type_id() const override { return backend_type_id<NullUiBackend>(); }
  bool mouse_visible() const override { return true; }
  void set_mouse_visible(bool) override {}
  void set_mouse_cursor(MouseCursor) override {}
  std::string clipboard_content() const override { return {}; }
  bool has_clipboard_content() const override { return false; }
  void set_clipboard_content(const std::string&) override {}
  base::Result<void, FullscreenError> set_fullscreen(bool) override { return {}; }
  void display_message(bool, const std::string&) override {}
  void close_message() override {}
  void open_virtual_keyboard() override {}
  void close_virtual_keyboard() override {}
  LanguageIdentifier language() const override;
  void display_unsupported_video(const std::string&) override {}
  void load_device_font(const std::string&, const DeviceFontRegistration&) override {}
  std::vector<FontQuery> list_device_fonts(const FontQuery&, const DeviceFontRegistration&) override { return {}; }
  std::optional<FileDialogTask> display_file_open_dialog(const std::vector<FileFilter>&) override;
  std::optional<FileDialogTask> display_file_list_dialog(const std::vector<FileFilter>&) override;
  std::optional<FileDialogTask> display_file_save_dialog(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void close_file_dialog() override {}
  void update() override {}
};

}  // namespace kestrune
