#include "core/menu/channels.hpp"

namespace kestu::menu {

void MenuChannels::insert(const std::shared_ptr<Item>& item, Channel channel, std::string webview_label) {
  std::lock_guard lock(mutex_);
  // Entries of items nobody holds any more go as soon as the map is touched.
  std::erase_if(entries_, [](const auto& e) { return e.second.item.expired(); });
  entries_.insert_or_assign(item->id(), Entry{item, std::move(channel), std::move(webview_label)});
}

void MenuChannels::drop_webview(const std::string& webview_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& e) { return e.second.webview_label == webview_label; });
}

std::size_t MenuChannels::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace kestu::menu
