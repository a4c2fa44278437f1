/*
 * Works out a window's web views from the manager's registry at each call instead of keeping a
 * list, and passes native operations to the dispatcher.
 */
#include "kestu/manager/window.hpp"

#include "kestu/manager/app_manager.hpp"

namespace kestu {

std::vector<Webview> Window::webviews() const {
  std::vector<Webview> out;
  // Matches by runtime window id, not by label.
  for (auto& webview : app_.manager().webviews.snapshot())
    if (webview.dispatcher().window_id() == dispatcher_.window_id()) out.push_back(webview);
  return out;
}

bool Window::is_webview_window() const {
  // For window "main", web views "main" and "side" give false.
  for (auto& webview : webviews())
    if (webview.label() != label_) return false;
  return true;
}

Result<> Window::set_title(std::string title) const {
  return from_runtime(dispatcher_.set(runtime::wm::SetTitle{std::move(title)}));
}
Result<std::string> Window::title() const { return from_runtime(dispatcher_.get<runtime::wm::Title>()); }
Result<> Window::close() const { return from_runtime(dispatcher_.close()); }
Result<> Window::destroy() const { return from_runtime(dispatcher_.destroy()); }

}  // namespace kestu
