#pragma once
// The shareable handle of one web view.
#include <memory>
#include <mutex>
#include <string>

#include "kestu/resources/resource_table.hpp"
#include "kestu/desktop/dispatcher.hpp"

namespace kestu {

class Window;

class Webview {
 public:
  // Made when the web view is registered; copies share its window label and resource table.
  Webview(std::string label, std::string window_label, runtime::DesktopWebviewDispatcher dispatcher)
      : label_(std::move(label)),
        window_label_(std::make_shared<WindowLabel>(std::move(window_label))),
        dispatcher_(std::move(dispatcher)),
        resources_(std::make_shared<ResourceTable>()) {}

  // Fixed for the web view's life, unlike its window.
  [[nodiscard]] const std::string& label() const { return label_; }
  // A copy: the web view may be moved into another window at any time, and every copy of the
  // handle sees the move.
  [[nodiscard]] std::string window_label() const {
    std::lock_guard lock(window_label_->mutex);
    return window_label_->value;
  }
  // The way to the native web view, from any thread (see dispatcher.hpp).
  [[nodiscard]] const runtime::DesktopWebviewDispatcher& dispatcher() const { return dispatcher_; }
  // Resources handed to this web view's pages; shared by every copy of the handle.
  [[nodiscard]] ResourceTable& resources() const { return *resources_; }

  // Moves the web view into `target`. A window created together with its web view (every
  // configured window) neither gives nor takes one. The window label changes only once the
  // main thread has moved the view; on any failure the view stays where it was.
  Result<> reparent(const Window& target) const;

 private:
  struct WindowLabel {
    explicit WindowLabel(std::string v) : value(std::move(v)) {}
    std::mutex mutex;
    std::string value;
  };

  std::string label_;
  std::shared_ptr<WindowLabel> window_label_;
  runtime::DesktopWebviewDispatcher dispatcher_;
  std::shared_ptr<ResourceTable> resources_;
};

struct PageLoadPayload {
  enum class Event : std::uint8_t { Started, Finished };
  std::string url;
  Event event;
};

}  // namespace kestu
