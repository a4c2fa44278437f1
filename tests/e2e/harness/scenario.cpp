#include "harness/scenario.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "runtime/factory.hpp"

namespace kestu::e2e {

namespace {

[[noreturn]] void verdict(std::string_view line, int status) {
  const std::string text = fmt::format("{}\n", line);
  (void)!::write(STDOUT_FILENO, text.data(), text.size());
  // The process ends here whatever else is running: a verdict is final.
  std::_Exit(status);
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

void pass() { verdict("PASS", 0); }
void fail(std::string_view reason) { verdict(fmt::format("FAIL: {}", reason), 1); }
void check(bool condition, std::string_view what) {
  if (!condition) fail(what);
}

void start_watchdog(std::chrono::seconds limit) {
  std::thread([limit] {
    std::this_thread::sleep_for(limit);
    fail(fmt::format("timed out after {} s", limit.count()));
  }).detach();
}

Context test_context(std::vector<WindowConfig> windows) {
  // Every scenario gets a home of its own, so web data and XDG lookups never touch the user's.
  const auto home = std::filesystem::temp_directory_path() / fmt::format("kestu-e2e-{}", ::getpid());
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);

  Context ctx;
  ctx.config.product_name = "Kestu E2E";
  ctx.config.version = "0.1.0";
  ctx.config.identifier = "com.kestu.e2e";
  ctx.config.app.windows = std::move(windows);
  auto package = make_package_info("Kestu E2E", "0.1.0", "tests", "A scenario host", "kestu-e2e");
  if (!package) fail("package info");
  ctx.package_info = std::move(*package);
  return ctx;
}

Builder test_builder() {
  auto builder = Builder::make_default();
  builder.runtime(runtime::desktop_runtime());
  return builder;
}

void in_background(std::function<void()> work) { std::thread(std::move(work)).detach(); }
void sleep_for(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

void EventLog::add(std::string entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}
std::vector<std::string> EventLog::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}
std::size_t EventLog::count(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count(entries_.begin(), entries_.end(), entry));
}
std::string EventLog::joined() const {
  std::lock_guard lock(mutex_);
  return fmt::format("{}", fmt::join(entries_, ", "));
}

std::string describe(const RunEvent& event) {
  if (const auto* w = std::get_if<run_event::WindowEvent>(&event)) {
    static constexpr const char* kKinds[] = {"Resized",           "Moved",    "CloseRequested", "Destroyed",
                                             "Focused",           "ScaleFactorChanged", "DragDrop", "ThemeChanged"};
    return fmt::format("WindowEvent:{}:{}", w->label, kKinds[w->event.index()]);
  }
  return run_event_name(event);
}

std::unique_ptr<Plugin> recorder_plugin(EventLog& log, std::function<void(const AppHandle&, const RunEvent&)> also) {
  auto plugin = PluginBuilder("recorder")
                    .on_event([&log, also](const AppHandle& app, const RunEvent& event) {
                      if (!std::holds_alternative<run_event::MainEventsCleared>(event)) log.add(describe(event));
                      if (also) also(app, event);
                    })
                    .try_build();
  if (!plugin) fail("recorder plugin");
  return std::move(*plugin);
}

}  // namespace kestu::e2e
