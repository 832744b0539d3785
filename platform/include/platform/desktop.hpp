#pragma once
// Small desktop services: the mouse cursor and the console of the parent process.
namespace platform {

// Shows or hides the mouse cursor over the program's windows. Needs a running
// event loop (the window system must be started).
void set_cursor_visible(bool visible);

// Attaches the process to the console of the process that started it, so that
// log records reach the command prompt. A terminal program on Linux already has
// its parent's streams, so this does nothing there.
void attach_parent_console();

}  // namespace platform
