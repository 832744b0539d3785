// Under the leak checker: the system libraries that the window and dialog
// toolkits load keep caches until the process ends (the message bus, the font
// configuration, GLib's type system). They are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n";
}
