#pragma once
// Puts the main window back where the user left it, and remembers where that was: once moves
// and resizes have settled, at a close, and when the session ends the program (see lib.cpp).
#include <glib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "kestu/manager/app_manager.hpp"
#include "tovra/window_state.hpp"

namespace kestu {
class App;
class Builder;
}  // namespace kestu

namespace tovra {

class WindowMemory {
 public:
  explicit WindowMemory(std::filesystem::path file) : file_(std::move(file)) {}
  ~WindowMemory();
  WindowMemory(const WindowMemory&) = delete;
  WindowMemory& operator=(const WindowMemory&) = delete;

  // In the setup hook, just after the window was made as configured: moves it to the saved
  // place when that still fits the monitors.
  void restore(const kestu::AppHandle& app);
  void window_event(const kestu::Window& window, const kestu::WindowEvent& event);
  // Writes the window's place now, as its close does. Main thread only.
  void save(const kestu::Window& window);

  static void install(kestu::Builder& builder, std::shared_ptr<WindowMemory> self);

 private:
  void note(const kestu::Window& window);
  // Ends the restore: from now on the window's own events say where it is.
  void restored(const kestu::Window& window);
  void save_when_settled();
  void write();

  std::filesystem::path file_;
  // The last place and size while neither maximized nor minimized: what a maximized window
  // goes back to.
  std::optional<WindowState> normal_;
  bool maximized_ = false;
  // The source that writes once moves and resizes have stopped for a while (0 when none).
  guint settle_source_ = 0;
  // The window while the saved place is asked for but not yet seen (a window manager applies
  // it only at GTK's next layout): until then its events show the default size, which must
  // not replace the saved one, and a saved maximize waits, or the window manager would take
  // the default size for the one to go back to.
  std::optional<kestu::Window> restoring_;
  // Ends a restore whose size never shows (a window manager that chose another) (0 when none).
  guint restore_source_ = 0;
};

}  // namespace tovra
