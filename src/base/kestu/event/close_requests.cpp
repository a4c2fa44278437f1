#include "kestu/event/close_requests.hpp"

#include <algorithm>

namespace kestu {

void CloseRequests::hold(const std::string& window_label, std::vector<HeldListener> listeners) {
  std::lock_guard lock(mutex_);
  for (const auto& listener : listeners) {
    auto& owed = owed_[listener.id];
    owed.window = window_label;
    owed.webview = listener.page.webview;
    ++owed.answers;
  }
  held_.insert_or_assign(window_label, std::move(listeners));
}

std::optional<std::string> CloseRequests::answer(runtime::PageId sender, EventId listener_id, bool prevented) {
  std::lock_guard lock(mutex_);
  // Judged by web view, not by document: WebKit may hand over a new document's first requests
  // before it reports the commit, so the document a request is counted to can lag behind, and an
  // answer that must count would be dropped, leaving a window that never closes.
  const auto owed = owed_.find(listener_id);
  if (owed == owed_.end() || owed->second.webview != sender.webview) return std::nullopt;
  const std::string label = owed->second.window;
  // A listener answers each request it was told of, in order: until the answers owed for the
  // earlier ones are in, an answer is one of theirs, however late, and decides nothing now.
  if (--owed->second.answers > 0) return std::nullopt;
  owed_.erase(owed);
  const auto it = held_.find(label);
  if (it == held_.end() ||
      std::none_of(it->second.begin(), it->second.end(), [&](const HeldListener& h) { return h.id == listener_id; }))
    return std::nullopt;
  held_.erase(it);
  if (prevented) return std::nullopt;
  return label;
}

void CloseRequests::forget(const std::string& window_label) {
  std::lock_guard lock(mutex_);
  held_.erase(window_label);
  std::erase_if(owed_, [&](const auto& entry) { return entry.second.window == window_label; });
}

bool CloseRequests::holds(const std::string& window_label) const {
  std::lock_guard lock(mutex_);
  return held_.contains(window_label);
}

}  // namespace kestu
