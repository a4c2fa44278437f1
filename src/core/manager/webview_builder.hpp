#pragma once
// The description of a web view before the framework completes it.
#include <memory>
#include <string>

#include "core/config/window_config.hpp"
#include "core/error.hpp"
#include "core/runtime/pending.hpp"

namespace kestu {

class AppHandle;

class WebviewBuilder {
 public:
  WebviewBuilder(std::string label, WindowConfig config) : label_(std::move(label)), config_(std::move(config)) {}
  static WebviewBuilder from_config(const WindowConfig& config) { return WebviewBuilder(config.label, config); }

  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] const WindowConfig& config() const { return config_; }

  // The complete description for the runtime, or the first error of preparing it.
  Result<std::shared_ptr<runtime::PendingWebview>> into_pending_webview(const AppHandle& app,
                                                                        const std::string& window_label) &&;

 private:
  std::string label_;
  WindowConfig config_;
};

}  // namespace kestu
