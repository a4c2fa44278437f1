#include "kestu/plugins/menu/channels.hpp"

namespace kestu::menu {

void MenuChannels::drop_webview(const std::string& webview_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& e) { return e.second.page.webview_label == webview_label; });
}

std::size_t MenuChannels::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace kestu::menu
