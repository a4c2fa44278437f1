#pragma once
// The channel plugin's one command: hands a parked value to the page that asks for it.
#include <string_view>

#include "kestu/forward.hpp"
#include "kestu/ipc/channel_data_queue.hpp"
#include "kestu/error.hpp"
#include "kestu/ipc/types.hpp"

namespace kestu {

inline constexpr std::string_view kChannelPluginName = "__KESTU_CHANNEL__";

// The parked value named by "Kestu-Channel-Id", removed from the queue: "missing channel id
// header" without a usable id, "data not found" when nothing (or nothing any more) is parked
// for the calling page and the page token the call presents.
[[nodiscard]] std::expected<ipc::InvokeResponseBody, std::string> fetch_channel_data(ChannelDataIpcQueue& queue,
                                                                                      const HttpHeaders& headers,
                                                                                      runtime::PageId caller);

// The plugin's command handler: answers `fetch` and no other command.
bool channel_plugin_handler(Invoke& invoke);

}  // namespace kestu
