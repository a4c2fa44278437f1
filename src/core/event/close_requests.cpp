/*
 * Keeps, under one mutex, the page listeners whose answers each window's held close waits for, and
 * turns an answer into the label of the window to destroy.
 */
#include "core/event/close_requests.hpp"

#include <algorithm>

namespace kestu {

void CloseRequests::hold(const std::string& window_label, std::vector<HeldListener> listeners) {
  std::lock_guard lock(mutex_);
  held_.insert_or_assign(window_label, std::move(listeners));
}

std::optional<std::string> CloseRequests::answer(runtime::PageId sender, EventId listener_id, bool prevented) {
  std::lock_guard lock(mutex_);
  // Both the listener id and the sending page go into the lookup.
  const HeldListener answering{listener_id, sender};
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const auto& entry) {
    return std::find(entry.second.begin(), entry.second.end(), answering) != entry.second.end();
  });
  if (it == held_.end()) return std::nullopt;
  // Copied before the erase, which destroys the key it refers to.
  std::string label = it->first;
  held_.erase(it);
  if (prevented) return std::nullopt;
  return label;
}

void CloseRequests::forget(const std::string& window_label) {
  std::lock_guard lock(mutex_);
  held_.erase(window_label);
}

bool CloseRequests::holds(const std::string& window_label) const {
  std::lock_guard lock(mutex_);
  return held_.contains(window_label);
}

}  // namespace kestu
