#include "kestu/manager/app_manager.hpp"

#include "kestu/manager/webview_endpoints.hpp"

namespace kestu {

namespace {

// Checks and takes a label under the registry's lock, so that no other creation can come between.
template <class Entries>
std::optional<LabelHold> hold_label(std::mutex& mutex, const Entries& entries, HeldLabels& held,
                                    const std::string& label) {
  std::lock_guard lock(mutex);
  if (entries.contains(label)) return std::nullopt;
  auto token = held.hold(label);
  if (!token) return std::nullopt;
  return std::optional<LabelHold>(std::in_place, mutex, held, label, *token);
}

}  // namespace

AppManager::AppManager(Context context)
    : listeners([this] { return page_endpoints(webviews.snapshot()); }), context_(std::move(context)) {}

std::optional<Window> WindowRegistry::get(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}
bool WindowRegistry::contains(const std::string& label) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}
std::optional<LabelHold> WindowRegistry::hold(const std::string& label) {
  return hold_label(mutex_, windows_, held_, label);
}
void WindowRegistry::insert(const Window& window) {
  std::lock_guard lock(mutex_);
  windows_.insert_or_assign(window.label(), window);
  held_.fulfil(window.label());
}
std::optional<Window> WindowRegistry::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto node = windows_.extract(label);
  if (!node) return std::nullopt;
  return std::move(node.mapped());
}
std::vector<Window> WindowRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<Window> out;
  for (auto& [label, window] : windows_) out.push_back(window);
  return out;
}

std::optional<Webview> WebviewRegistry::get(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return std::nullopt;
  return it->second;
}
bool WebviewRegistry::contains(const std::string& label) const {
  std::lock_guard lock(mutex_);
  return webviews_.contains(label);
}
std::optional<LabelHold> WebviewRegistry::hold(const std::string& label) {
  return hold_label(mutex_, webviews_, held_, label);
}
void WebviewRegistry::insert(const Webview& webview) {
  std::lock_guard lock(mutex_);
  webviews_.insert_or_assign(webview.label(), webview);
  held_.fulfil(webview.label());
}
void WebviewRegistry::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  webviews_.erase(label);
}
bool WebviewRegistry::remove_if_same(const std::string& label, runtime::WebviewId id) {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(label);
  if (it == webviews_.end() || it->second.dispatcher().webview_id() != id) return false;
  webviews_.erase(it);
  return true;
}
std::vector<Webview> WebviewRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<Webview> out;
  for (auto& [label, webview] : webviews_) out.push_back(webview);
  return out;
}

}  // namespace kestu
