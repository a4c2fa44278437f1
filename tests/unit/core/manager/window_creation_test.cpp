// Creating a window (and its web view) through the builder, over a stand-in for the main
// thread that can refuse a creation the way WebKit refuses a proxy: the caller hears the
// runtime's error and nothing stays registered; and two creations of one label at once, of
// which only the first may make a window.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/webview_builder.hpp"
#include "kestu/manager/window_builder.hpp"
#include "support/env_guard.hpp"
#include "kestu/util/overloaded.hpp"

namespace kestu {
namespace {

// The test thread is the main thread: it takes what workers post when it drains. Creations
// succeed unless `refuse` names an error; `on_create_posted` runs on the posting thread, once,
// right after a creation has been queued.
class CreationRuntime final : public runtime::RuntimeContext {
 public:
  runtime::Result<> post(runtime::Message message) override {
    const bool creation = std::holds_alternative<runtime::msg::CreateWindow>(message);
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(message));
      if (creation) ++creations_posted_;
    }
    if (creation) {
      if (auto hook = std::exchange(on_create_posted, nullptr)) hook();
    }
    return {};
  }
  [[nodiscard]] bool webview_runtime_installed() const override { return true; }

  void drain() {
    for (;;) {
      runtime::Message next;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      handle_user_message(std::move(next));
    }
  }
  int creations_posted() {
    std::lock_guard lock(mutex_);
    return creations_posted_;
  }

  std::optional<runtime::Error> refuse;
  std::function<void()> on_create_posted;
  int created = 0;

 protected:
  void handle_user_message(runtime::Message message) override {
    std::visit(util::Overloaded{
                   [](runtime::msg::Task& t) { t.run(); },
                   [this](runtime::msg::CreateWindow& c) {
                     if (refuse) return (void)c.reply.send(std::unexpected(*refuse));
                     ++created;
                     if (c.attach) c.attach();
                     c.reply.send(runtime::Result<>{});
                   },
                   [](auto&) {},
               },
               message);
  }

 private:
  std::mutex mutex_;
  std::deque<runtime::Message> queue_;
  int creations_posted_ = 0;
};

struct WindowCreation : ::testing::Test {
  WindowCreation() : runtime(std::make_shared<CreationRuntime>()),
                     manager(std::make_shared<AppManager>(Context{})),
                     app(manager, runtime::DesktopRuntimeHandle(runtime)) {}
  // Queued messages (listener registrations, hooks) and registered windows hold the
  // application, which holds the runtime: both go before the fixture does.
  ~WindowCreation() override {
    runtime->drain();
    for (const auto& window : manager->windows.snapshot()) (void)manager->windows.remove(window.label());
    for (const auto& webview : manager->webviews.snapshot()) manager->webviews.remove(webview.label());
  }

  // A window with a web view, the way a page's create_webview_window builds one.
  Result<std::pair<Window, std::optional<Webview>>> webview_window(const std::string& label,
                                                                   const std::string& webview_label) {
    WindowConfig config;
    config.label = label;
    config.data_directory = data.str("data");
    auto builder = WindowBuilder::from_config(app, config);
    if (!builder) return std::unexpected(builder.error());
    return builder->with_webview(WebviewBuilder(webview_label, config));
  }
  Result<std::pair<Window, std::optional<Webview>>> create(const std::string& label, bool with_webview,
                                                           const std::string& webview_label) {
    if (with_webview) return webview_window(label, webview_label);
    auto window = WindowBuilder(app, label).build();
    if (!window) return std::unexpected(window.error());
    return std::pair{*window, std::optional<Webview>{}};
  }

  testing::TempDir data;
  std::shared_ptr<CreationRuntime> runtime;
  std::shared_ptr<AppManager> manager;
  AppHandle app;
};

TEST_F(WindowCreation, RefusedNativelyIsReportedAndLeavesNothingRegistered) {
  struct Case {
    const char* name;
    bool with_webview;
    runtime::Error refusal;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"window with its web view, proxy refused", true, {runtime::ErrorKind::InvalidProxyUrl, {}},
       "runtime error: Invalid proxy url"},
      {"bare window, parent gone", false, {runtime::ErrorKind::WindowNotFound, {}}, "runtime error: window not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime->refuse = c.refusal;
    auto refused = create("w", c.with_webview, "w");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_FALSE(manager->windows.get("w"));
    EXPECT_FALSE(manager->webviews.get("w"));

    // The labels are free again: the same creation succeeds once the runtime can make it.
    runtime->refuse.reset();
    auto made = create("w", c.with_webview, "w");
    ASSERT_TRUE(made) << made.error().message();
    EXPECT_TRUE(manager->windows.get("w"));
    EXPECT_EQ(manager->webviews.get("w").has_value(), c.with_webview);
    (void)manager->windows.remove("w");
    manager->webviews.remove("w");
  }
}

TEST_F(WindowCreation, SecondCreationOfALabelInFlightIsRefused) {
  struct Case {
    const char* name;
    std::string first_window, second_window, webview;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"same window label", "twin", "twin", "twin", "a window with label `twin` already exists"},
      {"same web-view label in two windows", "left", "right", "view", "a webview with label `view` already exists"},
  };
  using Created = Result<std::pair<Window, std::optional<Webview>>>;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = runtime->creations_posted();
    std::future<Created> second;
    std::promise<void> rival_came;
    // The second call comes while the first one's window is being made on the main thread,
    // as the two calls of a page's Promise.all do. It is refused at once, or it has queued a
    // window of its own; the bound only keeps a faulty build from hanging here.
    runtime->on_create_posted = [&] {
      second = std::async(std::launch::async, [&] { return create(c.second_window, true, c.webview); });
      for (int i = 0; i < 30000 && runtime->creations_posted() < before + 2; ++i)
        if (second.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) break;
      rival_came.set_value();
    };
    std::optional<Created> first;
    std::thread worker([&] { first = create(c.first_window, true, c.webview); });
    rival_came.get_future().wait();
    runtime->drain();
    worker.join();
    runtime->drain();

    ASSERT_TRUE(first && *first) << (first && !*first ? first->error().message() : "no answer");
    const Created rival = second.get();
    ASSERT_FALSE(rival) << "the second creation of a label in flight made a window too";
    EXPECT_EQ(rival.error().message(), c.refusal);
    EXPECT_EQ(runtime->creations_posted() - before, 1);
    auto registered = manager->webviews.get(c.webview);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->window_label(), c.first_window);
    for (const auto& label : {c.first_window, c.second_window}) (void)manager->windows.remove(label);
    manager->webviews.remove(c.webview);
  }
}

}  // namespace
}  // namespace kestu
