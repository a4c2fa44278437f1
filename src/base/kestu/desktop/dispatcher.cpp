#include "kestu/desktop/dispatcher.hpp"

#include "kestu/util/log.hpp"

namespace kestu::runtime {

WindowEventId DesktopWindowDispatcher::on_window_event(WindowEventListener listener) const {
  const WindowEventId id = ctx_->next_window_event_id();
  // A failed post means the loop is gone and no event would reach the listener anyway.
  (void)ctx_->post(msg::Window{id_, wm::AddEventListener{id, std::move(listener)}});
  return id;
}

WebviewEventId DesktopWebviewDispatcher::on_webview_event(WebviewEventListener listener) const {
  const WebviewEventId id = ctx_->next_webview_event_id();
  (void)ctx_->post(msg::Webview{window_id(), webview_id_, vm::AddEventListener{id, std::move(listener)}});
  return id;
}

std::unexpected<Error> refuse_wait_on_main_thread() {
  util::log_error(
      "a request that the web view answers asynchronously cannot be waited for on the main thread; "
      "ask for it from a worker thread");
  return fail(ErrorKind::FailedToReceiveMessage);
}

// No lock is held while the main thread works on the move: it may itself need this
// dispatcher's window id (to evaluate a script in the view) before it gets to the request.
// The new id is recorded on the main thread, as part of the move, so that two moves asked
// for at once leave the dispatcher where the view really is.
Result<> DesktopWebviewDispatcher::reparent(WindowId new_window, util::UniqueFunction<void()> moved) const {
  auto follow = [state = state_, new_window, moved = std::move(moved)]() mutable {
    {
      std::lock_guard lock(state->mutex);
      state->window_id = new_window;
    }
    if (moved) moved();
  };
  return get<vm::Reparent>(new_window, util::UniqueFunction<void()>(std::move(follow)));
}

}  // namespace kestu::runtime

#include "kestu/desktop/handle.hpp"
#include "kestu/desktop/pending_webview.hpp"

namespace kestu::runtime {

Result<DetachedWindow> DesktopRuntimeHandle::create_window(PendingWindow pending,
                                                          util::UniqueFunction<void(const DetachedWindow&)> attach) const {
  const WindowId id = ctx_->next_window_id();
  std::optional<DetachedWebview> webview;
  if (pending.webview) {
    const WebviewId webview_id = ctx_->next_webview_id();
    pending.webview_id = webview_id;
    // The web view's own label, which need not be its window's.
    webview = DetachedWebview{pending.webview->label, DesktopWebviewDispatcher(id, webview_id, ctx_)};
    pending.webview->page_counter = webview->dispatcher.page_counter();
  }
  DetachedWindow detached{id, pending.label, DesktopWindowDispatcher(id, ctx_), std::move(webview)};
  util::UniqueFunction<void()> on_main = [detached, attach = std::move(attach)]() mutable {
    if (attach) attach(detached);
  };
  auto created = request_and_wait<msg::CreateWindow>(
      *ctx_, [](msg::CreateWindow c) { return Message{std::move(c)}; }, id, std::move(pending), std::move(on_main));
  if (!created) return std::unexpected(created.error());
  return detached;
}

}  // namespace kestu::runtime
