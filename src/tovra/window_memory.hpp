#pragma once
// Puts the main window back where the user left it, and remembers where that was.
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

  // In the setup hook, just after the window was made as configured: moves it to the saved
  // place when that still fits the monitors.
  void restore(const kestu::AppHandle& app);
  void window_event(const kestu::Window& window, const kestu::WindowEvent& event);

  static void install(kestu::Builder& builder, std::shared_ptr<WindowMemory> self);

 private:
  void note(const kestu::Window& window);

  std::filesystem::path file_;
  // The last place and size while neither maximized nor minimized: what a maximized window
  // goes back to.
  std::optional<WindowState> normal_;
};

}  // namespace tovra
