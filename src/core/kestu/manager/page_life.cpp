#include "kestu/manager/page_life.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/ipc/channel_data_queue.hpp"

namespace kestu {

void page_committed(AppManager& manager, const Webview& webview) {
  const runtime::PageId page{webview.dispatcher().webview_id(), webview.dispatcher().page()};
  if (auto queue = manager.state.try_get<ChannelDataIpcQueue>()) queue->page_committed(page);
  manager.listeners.page_committed(webview.label(), page);
}

void webview_gone(AppManager& manager, const Webview& webview) {
  if (auto queue = manager.state.try_get<ChannelDataIpcQueue>()) queue->forget_webview(webview.dispatcher().webview_id());
  manager.listeners.forget_webview(webview.label());
}

}  // namespace kestu
