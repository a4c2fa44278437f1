/*
 * Remembers where the main window was and puts it back at the next start. restore() asks for the
 * saved size and place, and until that size shows or a timer runs out, note() ignores what the
 * window reports. After that, move and resize events update `normal_` and `maximized_`, and a
 * second timer delays the write until they pause; a close request writes at once. The two fields
 * stay separate so that the place saved for a maximized window is the one it had before.
 */
#include "tovra/window_memory.hpp"

#include <fmt/format.h>

#include "kestu/app/builder.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/overloaded.hpp"
#include "kestu/util/task/boundary.hpp"

namespace tovra {

namespace wm = kestu::runtime::wm;
namespace we = kestu::runtime::window_event;

namespace {

constexpr const char* kMainWindow = "main";
// A drag or a resize sends an event per step; the place is written once they stop this long.
constexpr guint kSettleMs = 1000;
// How long a restore waits for the window manager to show the saved size.
constexpr guint kRestoreMs = 2000;

}  // namespace

// Both timers hold a bare `this`, so neither may outlive the object.
WindowMemory::~WindowMemory() {
  if (settle_source_) g_source_remove(settle_source_);
  if (restore_source_) g_source_remove(restore_source_);
}

void WindowMemory::install(kestu::Builder& builder, std::shared_ptr<WindowMemory> self) {
  // The handler holds a shared pointer, which keeps the memory alive for as long as the handler
  // exists.
  builder.on_window_event([self](const kestu::Window& w, const kestu::WindowEvent& e) { self->window_event(w, e); });
}

void WindowMemory::restore(const kestu::AppHandle& app) {
  auto saved = load_window_state(file_);
  if (!saved) {
    // No file is the first start; anything else is worth a word, and the defaults.
    if (std::filesystem::exists(file_)) kestu::util::log_warn(fmt::format("window state ignored: {}", saved.error()));
    return;
  }
  auto window = app.get_window(kMainWindow);
  if (!window) return;
  auto monitors = window->dispatcher().get<wm::AvailableMonitors>();
  if (!monitors) return;
  std::vector<MonitorArea> areas;
  for (const auto& m : *monitors) areas.push_back({m.position.x, m.position.y, m.size.width, m.size.height});
  if (!fits(*saved, areas)) {
    kestu::util::log_warn("window state ignored: the saved place does not fit the monitors now");
    return;
  }
  const auto& d = window->dispatcher();
  (void)d.set(wm::SetSize{{kestu::runtime::PhysicalSize<std::uint32_t>{saved->width, saved->height}}});
  (void)d.set(wm::SetPosition{{kestu::runtime::PhysicalPosition<std::int32_t>{saved->x, saved->y}}});
  // Set before `restoring_`, since note() reads `normal_` without a check while a restore is
  // pending.
  normal_ = *saved;
  normal_->maximized = false;
  maximized_ = saved->maximized;
  restoring_ = *window;
  restore_source_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kRestoreMs,
      +[](gpointer self) noexcept -> gboolean {
        auto* me = static_cast<WindowMemory*>(self);
        // Cleared first, because the source ends itself by its return value and restored() would
        // otherwise remove it while it is still running.
        me->restore_source_ = 0;
        (void)kestu::util::guarded("window restore", [&] {
          if (me->restoring_) me->restored(*me->restoring_);
        });
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void WindowMemory::restored(const kestu::Window& window) {
  if (restore_source_) g_source_remove(restore_source_);
  restore_source_ = 0;
  restoring_.reset();
  // Maximizing waits until here so that the saved normal size is applied first.
  if (maximized_) (void)window.dispatcher().set(wm::Maximize{});
}

void WindowMemory::note(const kestu::Window& window) {
  const auto& d = window.dispatcher();
  auto maximized = d.get<wm::IsMaximized>();
  auto minimized = d.get<wm::IsMinimized>();
  // A minimized window, or one whose state cannot be read, leaves the last known place as it is.
  if (!maximized || !minimized || *minimized) return;
  if (restoring_) {
    auto size = d.get<wm::InnerSize>();
    // With 1200x800 saved, an early event at 800x600 is not taken as the user's choice. A window
    // that is already maximized counts as landed, since it will not show the normal size.
    const bool landed =
        *maximized || (size && size->width == normal_->width && size->height == normal_->height);
    if (!landed) return;
    restored(window);
    // A maximize that restored() asked for holds until the window manager has carried it out.
    if (maximized_) return;
  }
  maximized_ = *maximized;
  // Returns before the size is read, so the size of the maximized window never replaces the normal
  // one.
  if (maximized_) return;
  auto position = d.get<wm::OuterPosition>();
  auto size = d.get<wm::InnerSize>();
  if (!position || !size) return;
  normal_ = WindowState{position->x, position->y, size->width, size->height, false};
}

void WindowMemory::save(const kestu::Window& window) {
  // Takes the newest state first; write() then also cancels a pending timer, so the same state is
  // not written again.
  note(window);
  write();
}

void WindowMemory::write() {
  if (settle_source_) g_source_remove(settle_source_);
  settle_source_ = 0;
  // Until a normal place is known there is nothing to write, and an existing file stays as it is.
  if (!normal_) return;
  WindowState state = *normal_;
  state.maximized = maximized_;
  if (auto r = save_window_state(file_, state); !r) kestu::util::log_warn(fmt::format("window state not saved: {}", r.error()));
}

void WindowMemory::save_when_settled() {
  // Each event starts the wait anew: events at 0, 300 and 600 ms lead to one write, about 1600 ms
  // after the first.
  if (settle_source_) g_source_remove(settle_source_);
  settle_source_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT_IDLE, kSettleMs,
      +[](gpointer self) noexcept -> gboolean {
        auto* me = static_cast<WindowMemory*>(self);
        me->settle_source_ = 0;
        (void)kestu::util::guarded("window state", [&] { me->write(); });
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void WindowMemory::window_event(const kestu::Window& window, const kestu::WindowEvent& event) {
  if (window.label() != kMainWindow) return;
  std::visit(kestu::util::Overloaded{
                 [&](const we::Moved&) {
                   note(window);
                   save_when_settled();
                 },
                 [&](const we::Resized&) {
                   note(window);
                   save_when_settled();
                 },
                 [&](const we::CloseRequested&) { save(window); },
                 [](const auto&) {},
             },
             event);
}

}  // namespace tovra
