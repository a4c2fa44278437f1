#pragma once
// A one-way stream of values from the native side to one page callback. Small values are
// written into the evaluated script; large ones are parked and fetched by the page.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kestu/ipc/channel_data_queue.hpp"
#include "kestu/error.hpp"
#include "kestu/ipc/channel_id.hpp"
#include "kestu/ipc/command_args.hpp"
#include "kestu/ipc/types.hpp"

namespace kestu {

class AppManager;
class Webview;

// JSON text shorter than this is written into the script; longer is parked.
inline constexpr std::size_t kChannelJsonDirectLimit = 8192;
// Byte payloads shorter than this are written as an array of numbers; longer are parked.
inline constexpr std::size_t kChannelBytesDirectLimit = 1024;

// Offered every page-channel message first, with (web view, channel id, message index, body);
// true means it took the message. Managed state: an application that wants one manages it.
struct ChannelInterceptor {
  std::function<bool(const Webview&, std::uint32_t, std::uint32_t, const ipc::InvokeResponseBody&)> intercept;
};

// Evaluates one script in the page; the error is the evaluation's. `joinable` says the script
// cannot fail to parse, so it may share one evaluation with others (see script_batch.hpp).
using EvaluateScriptFn = std::function<Result<>(std::string script, bool joinable)>;

class Channel {
 public:
  using OnMessage = std::function<Result<>(ipc::InvokeResponseBody)>;

  // `on_drop` runs once, when the last copy of the channel is gone.
  Channel(std::uint32_t id, OnMessage on_message, std::function<void()> on_drop = {});

  // Values go to the page callback as they are (answers of the postMessage path), for the
  // page `page` only when it is given. Parked values belong to that page, or to the one shown now.
  // `token` is the page token of the call answered, which a fetch of a parked value must present.
  static Channel from_callback_fn(const AppManager& manager, const Webview& webview, std::uint32_t callback,
                                  std::optional<std::uint64_t> page = std::nullopt, std::string token = {});
  // Values go to the page channel object as indexed messages; the last drop sends the end.
  // They go to page `page` of the web view only: once it has been reloaded or left, sending
  // fails with kPageGone, so a command streaming into it learns that nobody listens any more.
  // `token` is the page token of the call that handed the channel over, if any.
  static Channel channel_on(const AppManager& manager, const Webview& webview, std::uint64_t page,
                            ipc::JavaScriptChannelId id, std::string token = {});
  // The same for the page shown now.
  static Channel channel_on(const AppManager& manager, const Webview& webview, ipc::JavaScriptChannelId id);

  // The same over a script sink of one's own; parked values belong to `owner`.
  static Channel callback_channel(std::uint32_t callback, std::shared_ptr<ChannelDataIpcQueue> queue,
                                  ParkedOwner owner, EvaluateScriptFn evaluate);
  using Intercept = std::function<bool(std::uint32_t index, const ipc::InvokeResponseBody&)>;
  // A page channel over a script sink of one's own; `intercept` may take a message (by its index) before it is sent.
  static Channel page_channel(std::uint32_t id, std::shared_ptr<ChannelDataIpcQueue> queue, ParkedOwner owner,
                              EvaluateScriptFn evaluate, Intercept intercept = {});

  // The page's id of the channel or callback.
  [[nodiscard]] std::uint32_t id() const { return inner_->id; }
  // Safe from any thread; the sink's error (kPageGone, a failed evaluation) is the answer.
  Result<> send(ipc::InvokeResponseBody body) const;
  // Serialises the value first; a value that cannot be serialised is the error.
  Result<> send_json(const nlohmann::json& value) const;

 private:
  struct Inner {
    Inner(std::uint32_t i, OnMessage m, std::function<void()> d)
        : id(i), on_message(std::move(m)), on_drop(std::move(d)) {}
    Inner(const Inner&) = delete;
    Inner& operator=(const Inner&) = delete;
    ~Inner() {
      if (on_drop) on_drop();
    }
    std::uint32_t id;
    OnMessage on_message;
    std::function<void()> on_drop;
  };
  std::shared_ptr<Inner> inner_;
};

// The queue the framework manages; fatal when it was never managed.
[[nodiscard]] std::shared_ptr<ChannelDataIpcQueue> channel_data_queue(const AppManager& manager);
// Evaluation in the web view, through its dispatcher. With `page` (see
// DesktopWebviewDispatcher::page), only in that document of the web view: once another has
// replaced it, nothing more is sent and the error says so (kPageGone).
[[nodiscard]] EvaluateScriptFn evaluate_in(const Webview& webview, std::optional<std::uint64_t> page = std::nullopt);
inline constexpr std::string_view kPageGone = "the page this was sent to is gone";

// As a command argument: the text form "__CHANNEL__:<id>" of the calling page's channel;
// `page` is the document that made the call (InvokeMessage::page) and `token` the call's page
// token (InvokeMessage::page_token).
[[nodiscard]] Result<Channel> channel_argument(const AppManager& manager, const Webview& webview, std::uint64_t page,
                                               std::string_view token, const ipc::CommandArgs& args,
                                               std::string_view key);

}  // namespace kestu
