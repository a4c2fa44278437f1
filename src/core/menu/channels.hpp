#pragma once
// Which page channel hears the clicks on which menu item. An entry lasts as long as its item
// and its page: one whose item is gone, or whose web view has gone or started a new page, is
// dropped, so clicks are never evaluated into pages that can no longer hear them.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/channel/channel.hpp"
#include "core/menu/item.hpp"

namespace kestu::menu {

class MenuChannels {
 public:
  // A later entry for the same item id replaces the earlier one.
  void insert(const std::shared_ptr<Item>& item, Channel channel, std::string webview_label);
  // The channel for a click on `item_id`, if its item and page are both still there;
  // `page_alive` answers for a web view label.
  template <class PageAlive>
  std::optional<Channel> lookup(const std::string& item_id, PageAlive&& page_alive) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(item_id);
    if (it == entries_.end()) return std::nullopt;
    if (it->second.item.expired() || !page_alive(it->second.webview_label)) {
      entries_.erase(it);
      return std::nullopt;
    }
    return it->second.channel;
  }
  // The web view's page is gone (closed, reloaded or navigated away).
  void drop_webview(const std::string& webview_label);
  [[nodiscard]] std::size_t size() const;

 private:
  struct Entry {
    std::weak_ptr<Item> item;
    Channel channel;
    std::string webview_label;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace kestu::menu
