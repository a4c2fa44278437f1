#include "kestu/plugins/channel/fetch.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/channel/channel.hpp"
#include "kestu/dispatch/invoke.hpp"
#include "kestu/ipc/channel_id.hpp"
#include "kestu/ipc/headers.hpp"

namespace kestu {

std::expected<ipc::InvokeResponseBody, std::string> fetch_channel_data(ChannelDataIpcQueue& queue,
                                                                       const HttpHeaders& headers,
                                                                       runtime::PageId caller) {
  auto id = ipc::channel_data_id(headers);
  if (!id) return std::unexpected(std::string("missing channel id header"));
  auto body = queue.take(*id, caller, ipc::page_token(headers));
  if (!body) return std::unexpected(std::string("data not found"));
  return std::move(*body);
}

bool channel_plugin_handler(Invoke& invoke) {
  if (invoke.message.command != "fetch") return false;
  auto body = fetch_channel_data(*channel_data_queue(invoke.message.app.manager()), invoke.message.headers,
                                 invoke.message.caller_page());
  if (!body) {
    (void)invoke.resolver.reject(body.error());
  } else {
    (void)invoke.resolver.return_result(ipc::InvokeResponse::ok(std::move(*body)));
  }
  return true;
}

}  // namespace kestu
