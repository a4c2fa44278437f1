#pragma once
// The description of a web view before the framework completes it.
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "core/config/window_config.hpp"
#include "core/error.hpp"
#include "core/runtime/pending_webview.hpp"

namespace kestu {

class AppHandle;

class WebviewBuilder {
 public:
  WebviewBuilder(std::string label, WindowConfig config) : label_(std::move(label)), config_(std::move(config)) {}
  static WebviewBuilder from_config(const WindowConfig& config) { return WebviewBuilder(config.label, config); }

  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] const WindowConfig& config() const { return config_; }

  // Scripts of this web view alone, injected after the framework's.
  WebviewBuilder& initialization_script(std::string script, bool for_main_frame_only = true) {
    initialization_scripts_.push_back({std::move(script), for_main_frame_only});
    return *this;
  }
  // Asked first about every navigation; false denies it.
  WebviewBuilder& on_navigation(std::function<bool(const std::string&)> handler) {
    on_navigation_ = std::move(handler);
    return *this;
  }
  WebviewBuilder& on_page_load(std::function<void(const std::string&, runtime::PageLoadEvent)> handler) {
    on_page_load_ = std::move(handler);
    return *this;
  }

  // The complete description for the runtime, or the first error of preparing it.
  Result<std::shared_ptr<runtime::PendingWebview>> into_pending_webview(const AppHandle& app,
                                                                        const std::string& window_label) &&;

 private:
  std::string label_;
  WindowConfig config_;
  std::vector<InitializationScript> initialization_scripts_;
  std::function<bool(const std::string&)> on_navigation_;
  std::function<void(const std::string&, runtime::PageLoadEvent)> on_page_load_;
};

}  // namespace kestu
