#pragma once
// The shareable handle of one web view.
#include <string>

#include "core/runtime/dispatcher.hpp"

namespace kestu {

class Webview {
 public:
  Webview(std::string label, std::string window_label, runtime::DesktopWebviewDispatcher dispatcher)
      : label_(std::move(label)), window_label_(std::move(window_label)), dispatcher_(std::move(dispatcher)) {}

  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] const std::string& window_label() const { return window_label_; }
  [[nodiscard]] const runtime::DesktopWebviewDispatcher& dispatcher() const { return dispatcher_; }

 private:
  std::string label_;
  std::string window_label_;
  runtime::DesktopWebviewDispatcher dispatcher_;
};

struct PageLoadPayload {
  enum class Event : std::uint8_t { Started, Finished };
  std::string url;
  Event event;
};

}  // namespace kestu
