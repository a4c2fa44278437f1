#pragma once
// Dispatchers: thread-safe handles that turn operations on a window or web view into messages
// executed on the main thread. Setters return the send result; getters wait for the reply.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>

#include "kestu/desktop/context.hpp"

namespace kestu::runtime {

// Logs why, and answers FailedToReceiveMessage: the main thread asked for an answer that only
// a later turn of its own loop can bring.
std::unexpected<Error> refuse_wait_on_main_thread();

namespace detail {
template <class>
struct ReplyValue;
template <class T>
struct ReplyValue<util::oneshot::Sender<T>> {
  using type = T;
};
// Replies that are themselves results are flattened into the request's result.
template <class T>
struct Flatten {
  using type = T;
  static Result<T> from(T v) { return v; }
};
template <class T>
struct Flatten<Result<T>> {
  using type = T;
  static Result<T> from(Result<T> v) { return v; }
};
}  // namespace detail

template <class Request>
using ReplyOf = typename detail::ReplyValue<decltype(Request::reply)>::type;
template <class Request>
using AnswerOf = typename detail::Flatten<ReplyOf<Request>>::type;

// Requests that WebKit answers later, from a callback of its own (cookies, clearing data).
template <class Request>
inline constexpr bool kAnsweredLater = std::is_same_v<Request, vm::Cookies> || std::is_same_v<Request, vm::CookiesForUrl> ||
                                       std::is_same_v<Request, vm::ClearAllBrowsingData>;

// Sends a request built by `wrap` around a fresh reply channel and waits for the answer.
// On the main thread the request runs inline, so the answer is there before the wait starts;
// one that would come later is refused there instead, because waiting for it would mean
// turning the loop under the caller, with every other callback running beneath its frame.
template <class Request, class Wrap, class... Args>
Result<AnswerOf<Request>> request_and_wait(RuntimeContext& ctx, Wrap&& wrap, Args&&... args) {
  const bool main_thread = ctx.is_main_thread();
  if (main_thread && kAnsweredLater<Request>) return refuse_wait_on_main_thread();
  auto [tx, rx] = util::oneshot::channel<ReplyOf<Request>>();
  if (auto sent = ctx.send(wrap(Request{std::forward<Args>(args)..., std::move(tx)})); !sent)
    return std::unexpected(sent.error());
  std::optional<ReplyOf<Request>> answer;
  if (main_thread) {
    answer = rx.try_recv();
    if (!answer && !rx.closed()) return refuse_wait_on_main_thread();
  } else {
    answer = rx.recv();
  }
  if (!answer) return fail(ErrorKind::FailedToReceiveMessage);
  return detail::Flatten<ReplyOf<Request>>::from(std::move(*answer));
}

class DesktopWindowDispatcher {
 public:
  // Cheap to copy and usable from any thread; it names the window by id, never by pointer.
  DesktopWindowDispatcher(WindowId id, RuntimeContextPtr ctx) : id_(id), ctx_(std::move(ctx)) {}

  // Never reused, so a dispatcher of a destroyed window reaches nothing else.
  [[nodiscard]] WindowId window_id() const { return id_; }
  // The way to the main thread this dispatcher sends through.
  [[nodiscard]] const RuntimeContextPtr& context() const { return ctx_; }

  // A window request without a reply (see WindowMessage), e.g. set(wm::SetTitle{"x"}).
  Result<> set(WindowMessage request) const { return ctx_->send(msg::Window{id_, std::move(request)}); }

  // A window request with a reply, e.g. get<wm::InnerSize>() or get<wm::MonitorFromPoint>(x, y).
  template <class Request, class... Args>
  Result<AnswerOf<Request>> get(Args&&... args) const {
    return request_and_wait<Request>(
        *ctx_, [this](Request r) { return Message{msg::Window{id_, std::move(r)}}; }, std::forward<Args>(args)...);
  }

  // Close and destroy are always queued, even on the main thread: they end the window.
  Result<> close() const { return ctx_->post(msg::Window{id_, wm::Close{}}); }
  // Destroy skips the close request: no listener can keep the window.
  Result<> destroy() const { return ctx_->post(msg::Window{id_, wm::Destroy{}}); }

  // The listener is added when the loop takes the queued registration; the id is returned now.
  WindowEventId on_window_event(WindowEventListener listener) const;

 private:
  WindowId id_;
  RuntimeContextPtr ctx_;
};

class DesktopWebviewDispatcher {
 public:
  // Cheap to copy and usable from any thread; copies share the window the web view sits in.
  DesktopWebviewDispatcher(WindowId window_id, WebviewId webview_id, RuntimeContextPtr ctx)
      : state_(std::make_shared<State>(window_id)),
        page_(std::make_shared<std::atomic<std::uint64_t>>(0)),
        webview_id_(webview_id),
        ctx_(std::move(ctx)) {}

  // Never reused; stays the same when the web view moves to another window.
  [[nodiscard]] WebviewId webview_id() const { return webview_id_; }
  // The document the web view shows: how many it has committed so far. What is sent for one
  // page (its channels, the answers to its calls) is tagged with its number, so that a reload
  // or a navigation does not hand it to the page that came next. The main thread counts.
  [[nodiscard]] std::uint64_t page() const { return page_->load(std::memory_order_acquire); }
  // The counter page() reads, for the main thread's code that advances it.
  [[nodiscard]] const std::shared_ptr<std::atomic<std::uint64_t>>& page_counter() const { return page_; }
  // The window holding the web view now; it changes when the web view is reparented.
  [[nodiscard]] WindowId window_id() const {
    std::lock_guard lock(state_->mutex);
    return state_->window_id;
  }
  // The way to the main thread this dispatcher sends through.
  [[nodiscard]] const RuntimeContextPtr& context() const { return ctx_; }

  // The window id is read, not held: the main thread may need it while this request is on its way.
  Result<> set(WebviewMessage request) const {
    return ctx_->send(msg::Webview{window_id(), webview_id_, std::move(request)});
  }

  // A web-view request with a reply, answered as request_and_wait describes.
  template <class Request, class... Args>
  Result<AnswerOf<Request>> get(Args&&... args) const {
    WindowId window = window_id();
    return request_and_wait<Request>(
        *ctx_, [&](Request r) { return Message{msg::Webview{window, webview_id_, std::move(r)}}; },
        std::forward<Args>(args)...);
  }

  // As with windows, the listener is added when the loop takes the queued registration.
  WebviewEventId on_webview_event(WebviewEventListener listener) const;

  // Moves the web view into another window. On success the dispatcher follows it, and then
  // `moved` runs, both on the main thread and in the order the moves were made.
  Result<> reparent(WindowId new_window, util::UniqueFunction<void()> moved = {}) const;

 private:
  struct State {
    explicit State(WindowId id) : window_id(id) {}
    mutable std::mutex mutex;
    WindowId window_id;
  };
  std::shared_ptr<State> state_;
  std::shared_ptr<std::atomic<std::uint64_t>> page_;
  WebviewId webview_id_;
  RuntimeContextPtr ctx_;
};

}  // namespace kestu::runtime
