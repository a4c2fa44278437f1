#pragma once
// Puts the main window back where the user left it, and remembers where that was: once moves
// and resizes have settled, at a close, and when the session ends the program (see lib.cpp).
#include <glib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "core/app/app_manager.hpp"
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
  void save_when_settled();
  void write();

  std::filesystem::path file_;
  // The last place and size while neither maximized nor minimized: what a maximized window
  // goes back to.
  std::optional<WindowState> normal_;
  bool maximized_ = false;
  // The source that writes once moves and resizes have stopped for a while (0 when none).
  guint settle_source_ = 0;
};

}  // namespace tovra
