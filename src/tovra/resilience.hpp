#pragma once
// Keeps the chat page in the window through failed loads and ended web processes: the offline
// page in between, tries again on a growing delay, and at once when the network comes back or
// the machine wakes up. Main thread only (WebKit's signals and GLib timers of the main loop).
#include <memory>
#include <optional>
#include <string>

#include "kestu/manager/app_manager.hpp"
#include "tovra/retry_policy.hpp"

namespace kestu {
class Builder;
}  // namespace kestu

namespace tovra {

class Resilience {
 public:
  explicit Resilience(std::string chat_url);
  ~Resilience();
  Resilience(const Resilience&) = delete;
  Resilience& operator=(const Resilience&) = delete;

  void trouble(const kestu::Webview& webview, const kestu::runtime::LoadTrouble& trouble);
  void page_load(const kestu::Webview& webview, const kestu::PageLoadPayload& load);
  // The network is back or the machine woke up.
  void try_now();

  // Hooks the builder hands to the framework; the object lives as long as they do.
  static void install(kestu::Builder& builder, std::shared_ptr<Resilience> self);

 private:
  void show_offline(const std::string& url);
  // Neither the offline page nor a try is pending any more.
  void leave_offline();
  void schedule(std::chrono::seconds delay);
  void cancel();
  void go_back();
  void watch_system();

  std::string chat_url_;
  std::string target_;
  std::optional<kestu::Webview> webview_;
  RetryPolicy retry_;
  CrashGuard crashes_;
  // The offline page is shown (or about to be) and the client is waiting to go back.
  bool offline_ = false;
  // After too many crashes only the user's Retry takes the page back.
  bool automatic_ = true;
  // The load in progress has already been reported as failed, so its end is no success.
  bool load_failed_ = false;
  unsigned timer_ = 0;
  // The offline page to show once WebKit's failure signal has returned.
  std::string offline_url_;
  unsigned offline_idle_ = 0;
  unsigned network_signal_ = 0;
  struct System;
  std::unique_ptr<System> system_;
};

}  // namespace tovra
