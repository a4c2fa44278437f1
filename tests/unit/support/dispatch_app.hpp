/*
 * Gives a test both ends of an invoke call: request() makes what goes in, and what comes out lands
 * in Answers through its responder or in ScriptRecorder as an evaluated script. DispatchApp ties
 * one recorder to one manager and builds its handles on that recorder. Both collectors guard their
 * lists with a mutex, so answers may arrive from other threads while the test reads.
 */
#pragma once
// A stand-in application for dispatch tests: a manager with an optional access table, one
// web view "main" in window "main" whose evaluated scripts are recorded, and responders that
// record what they are called with.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestu/acl/authority.hpp"
#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/ipc/channel_data_queue.hpp"
#include "kestu/ipc/scheme.hpp"
#include "kestu/desktop/context.hpp"

namespace kestu::testing {

// Both ways in, post and handle_user_message, end in record on the calling thread, so there is no
// queue to drain. Messages other than script evaluations are dropped, yet post still reports
// success.
class ScriptRecorder final : public runtime::RuntimeContext {
 public:
  runtime::Result<> post(runtime::Message message) override {
    record(message);
    return {};
  }
  [[nodiscard]] bool webview_runtime_installed() const override { return true; }
  [[nodiscard]] std::vector<std::string> scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  // Blocks until `count` scripts have arrived (answers from workers come later).
  [[nodiscard]] std::vector<std::string> wait_for_scripts(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // There is no time limit, so asking for more scripts than will come hangs the test. The result
    // may hold more than `count`.
    arrived_.wait(lock, [&] { return scripts_.size() >= count; });
    return scripts_;
  }

 protected:
  void handle_user_message(runtime::Message message) override { record(message); }

 private:
  void record(const runtime::Message& message) {
    const auto* webview = std::get_if<runtime::msg::Webview>(&message);
    if (!webview) return;
    if (const auto* eval = std::get_if<runtime::vm::EvaluateScript>(&webview->request)) {
      {
        std::lock_guard lock(mutex_);
        scripts_.push_back(eval->script);
      }
      // Notified after the lock is released, so a woken waiter does not at once block on the
      // mutex.
      arrived_.notify_all();
    }
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<std::string> scripts_;
};

// Serves as the manager's invoke key and as the default key of request(); pass request() another
// key to make the two differ.
inline constexpr const char* kKey = "0123456789abcdefghij";

// Records every answer a responder receives.
struct Answers {
  std::mutex mutex;
  std::vector<ipc::InvokeResponse> responses;

  ipc::InvokeResponder responder() {
    // The responder keeps a bare pointer to this object, so the Answers must outlive every copy of
    // it.
    return [this](ipc::InvokeResponse r) {
      std::lock_guard lock(mutex);
      responses.push_back(std::move(r));
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return responses.size();
  }
  // The single answer's error value, or null when it was a success or there is not exactly one.
  nlohmann::json only_error() {
    std::lock_guard lock(mutex);
    if (responses.size() != 1 || responses[0].is_ok()) return nullptr;
    return responses[0].error();
  }
  std::string only_ok_text() {
    std::lock_guard lock(mutex);
    if (responses.size() != 1 || !responses[0].is_ok() || !responses[0].body().is_json()) return "<none>";
    return responses[0].body().json_text();
  }
};

struct DispatchApp {
  explicit DispatchApp(std::optional<ResolvedTable> table = std::nullopt,
                   const std::function<void(Context&)>& configure = {}) {
    Context context;
    // Runs before the table is applied, so a given table replaces an authority set here. The
    // context is moved into the manager afterwards.
    if (configure) configure(context);
    if (table) context.runtime_authority = std::make_shared<RuntimeAuthority>(std::map<std::string, acl::Manifest>{},
                                                                              std::move(*table));
    manager = std::make_shared<AppManager>(std::move(context));
    manager->invoke_key = kKey;
    (void)manager->state.emplace<ChannelDataIpcQueue>();
    // webview() needs the recorder, which its member initializer has already made by the time this
    // body runs.
    manager->webviews.insert(webview());
  }

  [[nodiscard]] AppHandle app() const { return AppHandle(manager, runtime::DesktopRuntimeHandle(recorder)); }
  [[nodiscard]] Webview webview() const {
    return Webview("main", "main", runtime::DesktopWebviewDispatcher(0, 0, recorder));
  }
  [[nodiscard]] ChannelDataIpcQueue& queue() const { return *manager->state.try_get<ChannelDataIpcQueue>(); }

  std::shared_ptr<ScriptRecorder> recorder = std::make_shared<ScriptRecorder>();
  std::shared_ptr<AppManager> manager;
};

inline ipc::InvokeRequest request(std::string cmd, nlohmann::json body = nlohmann::json::object(),
                                  std::string page = "kestu://localhost/index.html", std::string key = kKey) {
  return ipc::InvokeRequest{std::move(cmd), {1}, {2}, *util::Url::parse(page), ipc::InvokeBody(std::move(body)),
                            {}, std::move(key)};
}

}  // namespace kestu::testing
