#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include <fmt/format.h>

#include "platform/dialog.hpp"

namespace platform::dialog {
namespace {

// The theme's controls are taller than the dialog's fixed places allow (its
// buttons and text inputs ask for 34 pixels). Inside the dialog they are made
// compact so that each one can be given exactly the size of its place.
constexpr const char* kCompactControls =
    ".fixed-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    ".fixed-dialog entry { min-height: 0; padding: 0 4px; }\n"
    ".fixed-dialog checkbutton { padding: 0; min-height: 0; }\n"
    ".fixed-dialog checkbutton check { margin: 0 4px 0 0; }\n";

std::string font_css(const Font& font) {
  // The family falls back on the system's sans-serif face where it is missing.
  return fmt::format("* {{ font-family: \"{}\", sans-serif; font-size: {}px; font-weight: normal; }}\n", font.family,
                     font.pixel_height);
}

const char* icon_name(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Warning: return "dialog-warning";
    case MessageIcon::Information: return "dialog-information";
    case MessageIcon::Error: break;
  }
  return "dialog-error";
}

GtkMessageType message_type(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Warning: return GTK_MESSAGE_WARNING;
    case MessageIcon::Information: return GTK_MESSAGE_INFO;
    case MessageIcon::Error: break;
  }
  return GTK_MESSAGE_ERROR;
}

std::uint8_t channel_byte(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Sizes are given at 96 dots per inch; the screen's font resolution says how
// much larger they must be (the toolkit's whole-number window scale comes on
// top of that by itself).
double resolution_factor(GdkScreen* screen) {
  double dpi = gdk_screen_get_resolution(screen);
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

int scaled(int length, double factor) { return static_cast<int>(std::lround(length * factor)); }

Rect scaled(Rect rect, double factor) {
  return Rect{scaled(rect.x, factor), scaled(rect.y, factor), scaled(rect.width, factor), scaled(rect.height, factor)};
}

// Lets the toolkit finish what it has queued (drawing, unmapping) before the
// caller goes on.
void drain_events() {
  while (gtk_events_pending() != FALSE) gtk_main_iteration();
}

}  // namespace

struct Window::Impl {
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  std::vector<GtkWidget*> controls;
  double factor = 1.0;
  GMainLoop* loop = nullptr;
  const std::function<Reply(const Event&)>* handler = nullptr;
  bool dispatching = false;
  std::deque<Event> deferred;

  ~Impl() {
    if (window != nullptr) {
      gtk_widget_destroy(window);
      drain_events();
    }
    if (loop != nullptr) g_main_loop_unref(loop);
  }

  // Events that arrive once the loop has ended (while the window is taken
  // down) have no handler and are dropped. A handler can run a loop of the
  // toolkit's own (the colour chooser, a message box, the drain after them):
  // input that reaches the window meanwhile waits until the handler returns,
  // so that each action is handled on what the one before it left (an OK
  // clicked as soon as the chooser closes sees the chosen colour in the field).
  void dispatch(const Event& event) {
    if (handler == nullptr || loop == nullptr) return;
    if (dispatching) {
      deferred.push_back(event);
      return;
    }
    dispatching = true;
    Reply reply = (*handler)(event);
    while (reply != Reply::Stop && !deferred.empty()) {
      const Event next = deferred.front();
      deferred.pop_front();
      reply = (*handler)(next);
    }
    deferred.clear();
    dispatching = false;
    if (reply == Reply::Stop) g_main_loop_quit(loop);
  }

  ControlId place(GtkWidget* control, Rect at_96_dpi) {
    Rect rect = scaled(at_96_dpi, factor);
    gtk_widget_set_size_request(control, rect.width, rect.height);
    gtk_fixed_put(GTK_FIXED(fixed), control, rect.x, rect.y);
    controls.push_back(control);
    return controls.size() - 1;
  }

  static void on_clicked(GtkButton* button, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    for (ControlId id = 0; id < self->controls.size(); ++id) {
      if (self->controls[id] == GTK_WIDGET(button)) {
        self->dispatch(Event{EventKind::Clicked, id});
        return;
      }
    }
  }

  static gboolean on_key(GtkWidget* widget, GdkEventKey* key, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (key->keyval == GDK_KEY_Escape) {
      self->dispatch(Event{EventKind::Escape});
      return TRUE;
    }
    if (key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter || key->keyval == GDK_KEY_ISO_Enter) {
      // A focused push button takes Enter as its own click; anywhere else
      // Enter is the dialog's.
      GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
      if (focus != nullptr && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
      self->dispatch(Event{EventKind::Enter});
      return TRUE;
    }
    return FALSE;
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<Impl*>(data)->dispatch(Event{EventKind::Closed});
    return TRUE;  // the window lives until the dialog is released
  }
};

base::Result<Window, Error> Window::create(std::string_view title, Rect frame_at_96_dpi, const Font& font) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return std::unexpected(Error{ErrorKind::Dialog, "cannot start the dialog toolkit (is there a display?)"});
  }
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return std::unexpected(Error{ErrorKind::Dialog, "the dialog toolkit has no screen"});

  double factor = resolution_factor(screen);
  Rect frame = scaled(frame_at_96_dpi, factor);
  std::string css = font_css(Font{font.family, scaled(font.pixel_height, factor)}) + kCompactControls;
  GtkCssProvider* provider = gtk_css_provider_new();
  GError* error = nullptr;
  if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error) == FALSE) {
    std::string message = fmt::format("cannot set the dialog font: {}", error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    g_object_unref(provider);
    return std::unexpected(Error{ErrorKind::Dialog, std::move(message)});
  }
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);

  auto impl = std::make_unique<Impl>();
  impl->factor = factor;
  impl->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (impl->window == nullptr) return std::unexpected(Error{ErrorKind::Dialog, "cannot make the dialog window"});
  std::string caption(title);
  gtk_window_set_title(GTK_WINDOW(impl->window), caption.c_str());
  gtk_window_set_resizable(GTK_WINDOW(impl->window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(impl->window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(impl->window), "fixed-dialog");

  impl->fixed = gtk_fixed_new();
  gtk_widget_set_size_request(impl->fixed, frame.width, frame.height);
  gtk_container_add(GTK_CONTAINER(impl->window), impl->fixed);

  // Centred on the work area of the monitor nearest the asked place, with the
  // size it was made with.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_screen_get_display(screen), frame.x, frame.y);
  int x = frame.x;
  int y = frame.y;
  if (monitor != nullptr) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    x = area.x + (area.width - frame.width) / 2;
    y = area.y + (area.height - frame.height) / 2;
  }
  gtk_window_move(GTK_WINDOW(impl->window), x, y);

  Impl* self = impl.get();
  g_signal_connect(impl->window, "key-press-event", G_CALLBACK(&Impl::on_key), self);
  g_signal_connect(impl->window, "delete-event", G_CALLBACK(&Impl::on_delete), self);
  return Window(std::move(impl));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::Window(Window&&) noexcept = default;
Window& Window::operator=(Window&&) noexcept = default;
Window::~Window() = default;

ControlId Window::add_check_box(std::string_view text, Rect place, bool ticked) {
  std::string label(text);
  GtkWidget* box = gtk_check_button_new_with_label(label.c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), ticked ? TRUE : FALSE);
  return impl_->place(box, place);
}

ControlId Window::add_label(std::string_view text, Rect place) {
  std::string content(text);
  GtkWidget* label = gtk_label_new(content.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);  // stays inside its place
  return impl_->place(label, place);
}

ControlId Window::add_text_input(std::string_view text, std::string_view placeholder, Rect place) {
  GtkWidget* entry = gtk_entry_new();
  std::string content(text);
  std::string hint(placeholder);
  gtk_entry_set_text(GTK_ENTRY(entry), content.c_str());
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry), hint.c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);  // the place decides the width
  return impl_->place(entry, place);
}

ControlId Window::add_button(std::string_view text, Rect place) {
  std::string label(text);
  GtkWidget* button = gtk_button_new_with_label(label.c_str());
  ControlId id = impl_->place(button, place);
  g_signal_connect(button, "clicked", G_CALLBACK(&Impl::on_clicked), impl_.get());
  return id;
}

void Window::set_size(int width, int height) {
  gtk_widget_set_size_request(impl_->fixed, scaled(width, impl_->factor), scaled(height, impl_->factor));
}

bool Window::ticked(ControlId check_box) const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(impl_->controls.at(check_box))) != FALSE;
}

std::string Window::text(ControlId text_input) const {
  const char* content = gtk_entry_get_text(GTK_ENTRY(impl_->controls.at(text_input)));
  return content != nullptr ? std::string(content) : std::string();
}

void Window::set_help(ControlId control, std::string_view text) {
  std::string content(text);
  gtk_widget_set_tooltip_text(impl_->controls.at(control), content.c_str());
}

void Window::set_text(ControlId text_input, std::string_view text) {
  std::string content(text);
  gtk_entry_set_text(GTK_ENTRY(impl_->controls.at(text_input)), content.c_str());
}

std::optional<Color> Window::choose_color(Color start_color) {
  GtkWidget* chooser = gtk_color_chooser_dialog_new("Color", GTK_WINDOW(impl_->window));
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
  GdkRGBA start{start_color.red / 255.0, start_color.green / 255.0, start_color.blue / 255.0, 1.0};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &start);
  std::optional<Color> chosen;
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_OK) {
    GdkRGBA picked;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &picked);
    chosen = Color{channel_byte(picked.red), channel_byte(picked.green), channel_byte(picked.blue)};
  }
  gtk_widget_destroy(chooser);
  drain_events();
  return chosen;
}

void Window::show_message(std::string_view title, std::string_view text, MessageIcon icon) {
  std::string message(text);
  GtkWidget* box = gtk_message_dialog_new(
      GTK_WINDOW(impl_->window), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(icon), GTK_BUTTONS_OK, "%s", message.c_str());
  std::string caption(title);
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  // The theme's message boxes show no icon of their own; the box's kind must
  // still be visible at a glance.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* image = gtk_image_new_from_icon_name(icon_name(icon), GTK_ICON_SIZE_DIALOG);
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), image);
  gtk_widget_show(image);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  drain_events();
}

void Window::run(const std::function<Reply(const Event&)>& handler) {
  if (impl_->loop == nullptr) impl_->loop = g_main_loop_new(nullptr, FALSE);
  impl_->handler = &handler;
  gtk_widget_show_all(impl_->window);
  g_main_loop_run(impl_->loop);
  impl_->handler = nullptr;
  gtk_widget_hide(impl_->window);
  drain_events();
}

}  // namespace platform::dialog
