#pragma once
// The runtime as the rest of the framework sees it: a way to reach the main thread, and the
// id counters. The GTK runtime implements it; unit tests use an in-process stand-in.
#include <atomic>
#include <memory>
#include <thread>

#include "kestu/desktop/messages.hpp"

namespace kestu::runtime {

class RuntimeContext {
 public:
  // The thread that constructs the context is the main thread from then on.
  RuntimeContext() : main_thread_id_(std::this_thread::get_id()) {}
  RuntimeContext(const RuntimeContext&) = delete;
  RuntimeContext& operator=(const RuntimeContext&) = delete;
  virtual ~RuntimeContext() = default;

  // Whether the caller runs on the thread that owns the loop and every native object.
  [[nodiscard]] bool is_main_thread() const { return std::this_thread::get_id() == main_thread_id_; }

  // Executes at once on the main thread, ahead of anything queued; posts from any other thread.
  Result<> send(Message message) {
    if (is_main_thread()) {
      handle_user_message(std::move(message));
      return {};
    }
    return post(std::move(message));
  }

  // Always queues the message and wakes the loop; fails once the loop has ended.
  virtual Result<> post(Message message) = 0;

  // False when the web-view library is not usable; creating a web view then fails.
  [[nodiscard]] virtual bool webview_runtime_installed() const = 0;

  // Ids are taken once and never reused; the first of each kind is 0.
  WindowId next_window_id() { return next_window_id_.fetch_add(1); }
  WebviewId next_webview_id() { return next_webview_id_.fetch_add(1); }
  WindowEventId next_window_event_id() { return next_window_event_id_.fetch_add(1); }
  WebviewEventId next_webview_event_id() { return next_webview_event_id_.fetch_add(1); }

 protected:
  // Main thread only.
  virtual void handle_user_message(Message message) = 0;

 private:
  std::thread::id main_thread_id_;
  std::atomic<std::uint32_t> next_window_id_{0};
  std::atomic<std::uint32_t> next_webview_id_{0};
  std::atomic<std::uint32_t> next_window_event_id_{0};
  std::atomic<std::uint32_t> next_webview_event_id_{0};
};

using RuntimeContextPtr = std::shared_ptr<RuntimeContext>;

}  // namespace kestu::runtime
