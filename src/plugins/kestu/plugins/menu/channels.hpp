#pragma once
// Which page channel hears the clicks on which menu item. An entry lasts as long as its item
// and its page: one whose item is gone, or whose web view has gone or started a new page, is
// dropped, so clicks are never evaluated into pages that can no longer hear them. Dropping
// matters beyond clicks: an entry's channel holds its web view, which holds the page's
// resources and so the very item, so an entry left behind would keep a closed web view and
// everything its page made alive for the rest of the program.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kestu/channel/channel.hpp"
#include "kestu/menu/item.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::menu {

// The web view a channel evaluates into: a label, and the web view's own id, since a label
// may be given again to a web view created later.
struct ChannelPage {
  std::string webview_label;
  runtime::WebviewId webview_id = 0;
};

class MenuChannels {
 public:
  // A later entry for the same item id replaces the earlier one. `page_alive` answers for a
  // ChannelPage whether its web view is still there; entries of items nobody holds any more,
  // and of web views that are gone, go as the map is touched.
  template <class PageAlive>
  void insert(const std::shared_ptr<Item>& item, Channel channel, ChannelPage page, PageAlive&& page_alive) {
    std::map<std::string, Entry, std::less<>> dropped;
    std::lock_guard lock(mutex_);
    take_gone(dropped, page_alive);
    entries_.insert_or_assign(item->id(), Entry{item, std::move(channel), std::move(page)});
  }
  // The channel for a click on `item_id`, if its item and page are both still there.
  template <class PageAlive>
  std::optional<Channel> lookup(const std::string& item_id, PageAlive&& page_alive) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(item_id);
    if (it == entries_.end()) return std::nullopt;
    if (it->second.item.expired() || !page_alive(it->second.page)) {
      entries_.erase(it);
      return std::nullopt;
    }
    return it->second.channel;
  }
  // The web view's page is gone (reloaded or navigated away).
  void drop_webview(const std::string& webview_label);
  // Drops the entries of every web view that is gone (a window was destroyed, a web view closed).
  template <class PageAlive>
  void drop_gone(PageAlive&& page_alive) {
    std::map<std::string, Entry, std::less<>> dropped;
    std::lock_guard lock(mutex_);
    take_gone(dropped, page_alive);
  }
  // How many entries are held, over every web view.
  [[nodiscard]] std::size_t size() const;

 private:
  struct Entry {
    std::weak_ptr<Item> item;
    Channel channel;
    ChannelPage page;
  };
  // Moves the entries whose item or page is gone into `out`. Declared before the lock by the
  // callers, so the channels (whose last copy sends the page its end) go after it is let go.
  template <class PageAlive>
  void take_gone(std::map<std::string, Entry, std::less<>>& out, PageAlive& page_alive) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.item.expired() || !page_alive(it->second.page)) out.insert(entries_.extract(it++));
      else ++it;
    }
  }

  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace kestu::menu
