/*
 * Ties the main window's close, the tray menu and the stored settings together, so that a close
 * can hide the window instead of ending the client. Construction loads the settings, `install`
 * adds the close listener, and `start` keeps the two callbacks and puts up the tray, whose hooks
 * lead back into `act` and `tray_shown`. A toggled choice changes `settings_`, is saved, and
 * returns to the tray through `set_choices`. The start at login differs: its answer comes through
 * a callback that checks `alive_` before it touches the object.
 */
#include "tovra/desktop/desktop_life.hpp"

#include <fmt/format.h>

#include <variant>

#include "kestu/app/builder.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/overloaded.hpp"
#include "tovra/desktop/autostart.hpp"

namespace tovra {

namespace wm = kestu::runtime::wm;
namespace we = kestu::runtime::window_event;

namespace {

constexpr const char* kMainWindow = "main";

}  // namespace

DesktopLife::DesktopLife(Paths paths, Names names) : paths_(std::move(paths)), names_(std::move(names)) {
  std::string problem;
  settings_ = load_desktop_settings(paths_.settings, &problem);
  if (!problem.empty()) kestu::util::log_warn(fmt::format("desktop settings ignored: {}", problem));
}

DesktopLife::~DesktopLife() { *alive_ = false; }

// The listener holds a shared pointer, so the object lives at least as long as the listener does.
void DesktopLife::install(kestu::Builder& builder, std::shared_ptr<DesktopLife> self) {
  builder.on_window_event([self](const kestu::Window& w, const kestu::WindowEvent& e) { self->window_event(w, e); });
}

TrayChoices DesktopLife::choices() const {
  // Outside the sandbox the file is looked up on each call, so an entry deleted by hand reads as
  // off the next time.
  const bool at_login = in_flatpak_sandbox() ? settings_.start_at_login : std::filesystem::exists(paths_.autostart);
  return {settings_.mute_notifications, at_login, settings_.keep_running};
}

void DesktopLife::start(std::function<void()> show, std::function<void()> quit) {
  show_ = std::move(show);
  quit_ = std::move(quit);
  StatusNotifier::Hooks hooks;
  hooks.action = [this](TrayAction action) { act(action); };
  hooks.shown = [this](bool shown) { tray_shown(shown); };
  tray_ = std::make_unique<StatusNotifier>(names_.identifier, names_.application_name, names_.icon_name, choices(),
                                           std::move(hooks));
  // Handed over before the tray starts, so that a count which came in earlier is already in the
  // first icon a host reads.
  tray_->set_unread(unread_);
  // The other methods test `tray_` for null; without a tray a close is not turned into a hide.
  if (!tray_->start()) tray_.reset();
}

void DesktopLife::window_event(const kestu::Window& window, const kestu::WindowEvent& event) {
  if (window.label() != kMainWindow) return;
  const auto* close = std::get_if<we::CloseRequested>(&event);
  // One close uses up the flag: this one passes untouched, and a later one can be turned into a
  // hide again.
  if (close && quitting_) {
    quitting_ = false;
    return;
  }
  if (!close || !settings_.keep_running || !tray_ || !tray_->shown()) return;
  // A page that listens for the close holds it and decides; its answer is the page's own.
  if (close->signal.prevented()) return;
  close->signal.prevent();
  hidden_by_close_ = true;
  if (auto r = window.dispatcher().set(wm::Hide{}); !r)
    kestu::util::log_warn(fmt::format("the window could not be hidden: {}", r.error().message()));
  kestu::util::log(kestu::util::LogLevel::Info, "the window is hidden and Tovra keeps running in the tray");
}

void DesktopLife::tray_shown(bool shown) {
  // Without the tray nothing could bring a closed window back but another start.
  if (!shown && hidden_by_close_ && show_) {
    hidden_by_close_ = false;
    show_();
  }
}

void DesktopLife::act(TrayAction action) {
  switch (action) {
    case TrayAction::Show:
      hidden_by_close_ = false;
      if (show_) show_();
      return;
    case TrayAction::Quit:
      if (quit_) quit_();
      return;
    case TrayAction::ToggleMute:
      settings_.mute_notifications = !settings_.mute_notifications;
      save();
      break;
    case TrayAction::ToggleKeepRunning:
      settings_.keep_running = !settings_.keep_running;
      save();
      break;
    case TrayAction::ToggleStartAtLogin: {
      // One request at a time: a second click before the answer would work out `wanted` from a
      // state that is about to change.
      if (autostart_pending_) return;
      autostart_pending_ = true;
      const bool wanted = !choices().start_at_login;
      set_start_at_login(wanted, names_.application_name, names_.icon_name, paths_.autostart,
                         [this, alive = alive_](std::expected<bool, std::string> done) {
                           // `this` may be gone by now, while the captured `alive` is a shared
                           // copy, so it has to be tested before any member is used.
                           if (!*alive) return;
                           autostart_pending_ = false;
                           if (!done) {
                             kestu::util::log_warn(fmt::format("the start at login is unchanged: {}", done.error()));
                           } else if (in_flatpak_sandbox()) {
                             settings_.start_at_login = *done;
                             save();
                           }
                           // Sent after a failure too, so that the checkmark goes back to what is
                           // really in force.
                           if (tray_) tray_->set_choices(choices());
                         });
      return;
    }
  }
  if (tray_) tray_->set_choices(choices());
}

void DesktopLife::save() {
  if (auto r = save_desktop_settings(paths_.settings, settings_); !r)
    kestu::util::log_warn(fmt::format("desktop settings not saved: {}", r.error()));
}

void DesktopLife::unread_changed(std::optional<std::int64_t> count, bool urgent) {
  unread_ = Unread{count, urgent};
  if (tray_) tray_->set_unread(unread_);
}

}  // namespace tovra
