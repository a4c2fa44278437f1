#pragma once
// An in-process stand-in for the GTK runtime. Its "main thread" is the thread that creates it
// (the test thread); queued messages wait until the test drains them by hand, and run() is
// never called. It keeps just enough of a window store to answer the requests the tests use.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kestu/desktop/context.hpp"
#include "kestu/desktop/runtime.hpp"
#include "kestu/util/overloaded.hpp"

namespace kestu::testing {

class TestRuntime final : public runtime::RuntimeContext,
                          public runtime::Runtime,
                          public std::enable_shared_from_this<TestRuntime> {
 public:
  struct FakeWindow {
    std::string label;
    std::string title;
    std::map<runtime::WindowEventId, runtime::WindowEventListener> listeners;
  };

  static std::shared_ptr<TestRuntime> create() { return std::shared_ptr<TestRuntime>(new TestRuntime()); }

  runtime::Result<> post(runtime::Message message) override {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return runtime::fail(runtime::ErrorKind::FailedToSendMessage);
      queue_.push_back(std::move(message));
    }
    posted_.notify_all();
    return {};
  }
  [[nodiscard]] bool webview_runtime_installed() const override { return true; }

  runtime::DesktopRuntimeHandle handle() override { return runtime::DesktopRuntimeHandle(shared_from_this()); }
  // Feeds the scripted events to the handler, then ends the process as the real loop does.
  // Only death tests call it.
  [[noreturn]] void run(runtime::RunEventHandler handler) override {
    for (auto& make : script) handler(make());
    std::fflush(stderr);
    std::_Exit(0);
  }
  std::vector<std::function<runtime::RunEvent()>> script;

  [[nodiscard]] std::size_t queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

  // Blocks until at least `count` messages are queued. The limit only keeps a faulty test from
  // hanging the whole suite; no case depends on how long the wait takes.
  [[nodiscard]] bool wait_for_queued(std::size_t count = 1) const {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, std::chrono::seconds(30), [&] { return queue_.size() >= count; });
  }

  // Runs every queued message on the calling (main) thread, the way the loop would.
  std::size_t drain() {
    std::size_t done = 0;
    for (;;) {
      runtime::Message next;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return done;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      on_loop_message(std::move(next));
      ++done;
    }
  }

  // The loop has ended: later posts fail, and what was still queued is dropped unanswered.
  void close_loop() {
    std::deque<runtime::Message> dropped;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      dropped.swap(queue_);
    }
  }

  // Requests that only the loop handler may take (close and destroy), by window id.
  std::vector<std::pair<runtime::WindowId, std::string>> loop_handled;
  // Requests that reached handle_user_message although they must never run there.
  std::vector<std::string> misrouted;
  std::map<runtime::WindowId, FakeWindow> windows;
  std::vector<std::optional<runtime::Theme>> themes;
  // The attributes of every window created, in order.
  std::vector<runtime::WindowAttributes> created;

 protected:
  void handle_user_message(runtime::Message message) override {
    std::visit(util::Overloaded{
                   [](runtime::msg::Task& t) { t.run(); },
                   [this](runtime::msg::Window& w) { on_window(w.id, w.request); },
                   // A move to a window it knows succeeds, its bookkeeping run first as the
                   // real runtime runs it; everything else for web views is dropped.
                   [this](runtime::msg::Webview& v) {
                     if (auto* r = std::get_if<runtime::vm::Reparent>(&v.request); r && windows.contains(r->window_id)) {
                       if (r->moved) r->moved();
                       r->reply.send(runtime::Result<>{});
                     }
                   },
                   [this](runtime::msg::EventLoopWindowTarget& t) { on_target(t.request); },
                   [this](runtime::msg::CreateWindow& c) {
                     windows[c.id] = FakeWindow{c.pending.label, c.pending.attributes.title, {}};
                     created.push_back(c.pending.attributes);
                     if (c.pending.on_created) c.pending.on_created(nullptr);
                     if (c.attach) c.attach();
                     c.reply.send(runtime::Result<>{});
                   },
                   [this](runtime::msg::UserEvent&) { misrouted.emplace_back("UserEvent"); },
               },
               message);
  }

 private:
  TestRuntime() = default;

  // What the loop does with a message it takes from the queue.
  void on_loop_message(runtime::Message message) {
    if (auto* w = std::get_if<runtime::msg::Window>(&message)) {
      if (std::holds_alternative<runtime::wm::Close>(w->request)) {
        loop_handled.emplace_back(w->id, "Close");
        return;
      }
      if (std::holds_alternative<runtime::wm::Destroy>(w->request)) {
        loop_handled.emplace_back(w->id, "Destroy");
        return;
      }
    }
    handle_user_message(std::move(message));
  }

  void on_window(runtime::WindowId id, runtime::WindowMessage& request) {
    auto it = windows.find(id);
    if (it == windows.end()) return;  // dropped: reply senders die unanswered
    FakeWindow& window = it->second;
    std::visit(util::Overloaded{
                   [&](runtime::wm::AddEventListener& r) { window.listeners[r.id] = std::move(r.listener); },
                   [&](runtime::wm::Title& r) { r.reply.send(window.title); },
                   [&](runtime::wm::SetTitle& r) { window.title = std::move(r.title); },
                   [&](runtime::wm::ScaleFactor& r) { r.reply.send(1.0); },
                   // The native window is opaque to the framework; any stable address will do.
                   [&](runtime::wm::GtkWindow& r) { r.reply.send(static_cast<void*>(&window)); },
                   [&](runtime::wm::InnerSize& r) { r.reply.send(runtime::PhysicalSize<std::uint32_t>{1200, 820}); },
                   [&](runtime::wm::Close&) { misrouted.emplace_back("Close"); },
                   [&](runtime::wm::Destroy&) { misrouted.emplace_back("Destroy"); },
                   [](auto&) {},
               },
               request);
  }

  void on_target(runtime::EventLoopWindowTargetMessage& request) {
    std::visit(util::Overloaded{
                   [](runtime::target_msg::CursorPosition& r) {
                     r.reply.send(runtime::PhysicalPosition<double>{10.5, 20.25});
                   },
                   [this](runtime::target_msg::SetTheme& r) { themes.push_back(r.theme); },
                   [](runtime::target_msg::SetDeviceEventFilter&) {},
               },
               request);
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable posted_;
  std::deque<runtime::Message> queue_;
  bool closed_ = false;
};

}  // namespace kestu::testing
