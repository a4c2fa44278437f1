#include "kestu/manager/webview.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/window.hpp"

namespace kestu {

Result<> Webview::reparent(const Window& target) const {
  if (target.created_with_webview()) return fail(ErrorKind::CannotReparentWebviewWindow);
  AppManager& manager = target.app_handle().manager();
  if (auto current = manager.windows.get(window_label()); current && current->created_with_webview())
    return fail(ErrorKind::CannotReparentWebviewWindow);
  // Recorded by the main thread as part of the move: a move that fails, or a target window
  // that has gone in the meantime, leaves the label as it was.
  auto moved = [label = window_label_, to = target.label()] {
    std::lock_guard lock(label->mutex);
    label->value = to;
  };
  return from_runtime(dispatcher_.reparent(target.dispatcher().window_id(), std::move(moved)));
}

}  // namespace kestu
