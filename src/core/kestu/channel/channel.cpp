/*
 * Carries native values to a page by evaluating scripts in it. A body goes from send to
 * on_message, where a small one is written straight into the script and a large one is parked in
 * the ChannelDataIpcQueue, with a script that makes the page fetch it by id. The callback form
 * hands over bare values; the page form numbers its messages and sends an end message when the
 * last copy is dropped. The factories that take a Webview supply the queue, the parked owner and a
 * script sink that can be bound to one page.
 */
#include "kestu/channel/channel.hpp"

#include <fmt/format.h>

#include "kestu/manager/app_manager.hpp"
#include "kestu/ipc/format_callback.hpp"
#include "kestu/ipc/message.hpp"
#include "kestu/util/log.hpp"

namespace kestu {

namespace {

using Json = nlohmann::json;
using ipc::InvokeResponseBody;

// Gives the bytes as a JSON array of numbers: 1 and 255 become "[1,255]", which is also a valid
// JavaScript array.
std::string bytes_array(const ipc::Bytes& bytes) { return Json(bytes).dump(); }

// Both limits are exclusive: 8191 characters of JSON go direct and 8192 are parked, as are 1024
// raw bytes.
bool is_direct(const InvokeResponseBody& body) {
  return body.is_json() ? body.json_text().size() < kChannelJsonDirectLimit
                        : body.bytes().size() < kChannelBytesDirectLimit;
}

// The page fetches the parked value over the ipc scheme with the channel fetch command and
// hands `value` (an expression of the answer, `response`) to its callback. The bridge object
// is read once, when the script runs: `window` is the browsing context's, and a fetch answered
// after a new document has committed must not hand the value to that document's callbacks.
std::string fetch_script(std::uint32_t data_id, std::uint32_t callback, std::string_view value) {
  return fmt::format(
      "((k) => k.invoke('{}', null, {{ headers: {{ '{}': '{}' }} }}).then((response) => k.runCallback({}, {}))"
      ".catch(console.error))(window.__KESTU_INTERNALS__)",
      ipc::kChannelFetchCommand, ipc::kChannelIdHeader, data_id, callback, value);
}

std::string run_callback(std::uint32_t id, std::string_view expression) {
  return ipc::format_raw_js(ipc::CallbackFn{id}, expression);
}

}  // namespace

Channel::Channel(std::uint32_t id, OnMessage on_message, std::function<void()> on_drop)
    : inner_(std::make_shared<Inner>(id, std::move(on_message), std::move(on_drop))) {}

Result<> Channel::send(ipc::InvokeResponseBody body) const { return inner_->on_message(std::move(body)); }

Result<> Channel::send_json(const nlohmann::json& value) const {
  auto body = InvokeResponseBody::serialize(value);
  // Returning here leaves on_message uncalled, so a page channel spends no index on a value that
  // could not be serialised.
  if (!body) return fail(ErrorKind::Json, std::move(body.error()));
  return send(std::move(*body));
}

Channel Channel::callback_channel(std::uint32_t callback, std::shared_ptr<ChannelDataIpcQueue> queue,
                                  ParkedOwner owner, EvaluateScriptFn evaluate) {
  // No on_drop is passed, so dropping this channel tells the page nothing.
  return Channel(callback, [callback, queue = std::move(queue), owner = std::move(owner), evaluate = std::move(evaluate)](
                               InvokeResponseBody body) -> Result<> {
    if (is_direct(body)) {
      if (body.is_json()) return evaluate(run_callback(callback, body.json_text()), body.is_script_safe());
      return evaluate(run_callback(callback, fmt::format("new Uint8Array({}).buffer", bytes_array(body.bytes()))),
                      true);
    }
    // Parked before the script is sent, because the script carries the id and the page may fetch
    // as soon as it runs.
    const std::uint32_t data_id = queue->park(std::move(body), owner.page, owner.token);
    auto sent = evaluate(fetch_script(data_id, callback, "response"), true);
    // Without the script nobody knows the id, so the value is taken back out under the same owner
    // and token.
    if (!sent) (void)queue->take(data_id, owner.page, owner.token);
    return sent;
  });
}

Channel Channel::page_channel(std::uint32_t id, std::shared_ptr<ChannelDataIpcQueue> queue, ParkedOwner owner,
                              EvaluateScriptFn evaluate, Intercept intercept) {
  // Shared by every sender, so that concurrent sends get distinct indexes; the page puts the
  // messages back in order by them.
  auto counter = std::make_shared<std::atomic<std::uint32_t>>(0);
  // The end carries the number of indexes handed out: after messages 0, 1 and 2 it is 3, which
  // places it behind them even if the page receives it earlier.
  auto on_drop = [id, counter, evaluate] {
    // Nobody is left to tell of a failure here.
    (void)evaluate(run_callback(id, fmt::format("{{ end: true, index: {} }}", counter->load())), true);
  };
  auto on_message = [id, counter, queue = std::move(queue), owner = std::move(owner), evaluate,
                     intercept = std::move(intercept)](InvokeResponseBody body) -> Result<> {
    // Drawn before the interceptor is asked, since that is told the index. A message it takes
    // still uses one up, and the end index counts it.
    const std::uint32_t index = counter->fetch_add(1);
    if (intercept && intercept(index, body)) return {};
    if (is_direct(body)) {
      const std::string message = body.is_json()
                                      ? body.json_text()
                                      : fmt::format("new Uint8Array({}).buffer", bytes_array(body.bytes()));
      return evaluate(run_callback(id, fmt::format("{{ message: {}, index: {} }}", message, index)),
                      body.is_script_safe());
    }
    const std::uint32_t data_id = queue->park(std::move(body), owner.page, owner.token);
    // The index is fixed in the script, so a slow fetch that finishes after later messages can
    // still be put in its place.
    auto sent = evaluate(
        fetch_script(data_id, id, fmt::format("{{ message: response, index: {} }}", index)), true);
    // Nobody will fetch it.
    if (!sent) (void)queue->take(data_id, owner.page, owner.token);
    return sent;
  };
  return Channel(id, std::move(on_message), std::move(on_drop));
}

std::shared_ptr<ChannelDataIpcQueue> channel_data_queue(const AppManager& manager) {
  auto queue = manager.state.try_get<ChannelDataIpcQueue>();
  if (!queue) util::fatal("state() called before manage() for kestu::ChannelDataIpcQueue");
  return queue;
}

EvaluateScriptFn evaluate_in(const Webview& webview, std::optional<std::uint64_t> page) {
  return [webview, page](std::string script, bool joinable) -> Result<> {
    // Checked here too, not only on the main thread, so that the sender hears of it.
    if (page && webview.dispatcher().page() != *page) return fail(Error::other(std::string(kPageGone)));
    // The page may change between the check above and the script's turn on the main thread, so the
    // page number travels with the script too.
    return from_runtime(webview.dispatcher().set(runtime::vm::EvaluateScript{std::move(script), joinable, page}));
  };
}

Channel Channel::from_callback_fn(const AppManager& manager, const Webview& webview, std::uint32_t callback,
                                  std::optional<std::uint64_t> page, std::string token) {
  // Without `page`, parked values belong to the page shown at this moment, while evaluate_in
  // receives no page and checks none.
  const runtime::PageId owner{webview.dispatcher().webview_id(), page.value_or(webview.dispatcher().page())};
  return callback_channel(callback, channel_data_queue(manager), ParkedOwner(owner, std::move(token)),
                          evaluate_in(webview, page));
}

Channel Channel::channel_on(const AppManager& manager, const Webview& webview, std::uint64_t page,
                            ipc::JavaScriptChannelId id, std::string token) {
  Intercept intercept;
  // Looked up once, when the channel is made. With no interceptor managed, or one whose function
  // is empty, `intercept` stays empty and page_channel skips it.
  if (auto interceptor = manager.state.try_get<ChannelInterceptor>(); interceptor && interceptor->intercept) {
    intercept = [interceptor, webview, id](std::uint32_t index, const InvokeResponseBody& body) {
      return interceptor->intercept(webview, id.id, index, body);
    };
  }
  return page_channel(id.id, channel_data_queue(manager),
                      ParkedOwner({webview.dispatcher().webview_id(), page}, std::move(token)), evaluate_in(webview, page),
                      std::move(intercept));
}

Channel Channel::channel_on(const AppManager& manager, const Webview& webview, ipc::JavaScriptChannelId id) {
  // The page is read once, here: after a navigation the channel stays bound to the old document
  // and its sends fail.
  return channel_on(manager, webview, webview.dispatcher().page(), id);
}

Result<Channel> channel_argument(const AppManager& manager, const Webview& webview, std::uint64_t page,
                                 std::string_view token, const ipc::CommandArgs& args, std::string_view key) {
  auto id = args.get<ipc::JavaScriptChannelId>(key);
  // No channel has been built yet, so a bad argument does not send the page an end message.
  if (!id) return std::unexpected(id.error());
  return Channel::channel_on(manager, webview, page, *id, std::string(token));
}

}  // namespace kestu
