#pragma once
// The shareable handle of one web view.
#include <string>

#include "core/resources/resource_table.hpp"
#include "core/runtime/dispatcher.hpp"

namespace kestu {

class Webview {
 public:
  Webview(std::string label, std::string window_label, runtime::DesktopWebviewDispatcher dispatcher)
      : label_(std::move(label)),
        window_label_(std::move(window_label)),
        dispatcher_(std::move(dispatcher)),
        resources_(std::make_shared<ResourceTable>()) {}

  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] const std::string& window_label() const { return window_label_; }
  [[nodiscard]] const runtime::DesktopWebviewDispatcher& dispatcher() const { return dispatcher_; }
  // Resources handed to this web view's pages; shared by every copy of the handle.
  [[nodiscard]] ResourceTable& resources() const { return *resources_; }

 private:
  std::string label_;
  std::string window_label_;
  runtime::DesktopWebviewDispatcher dispatcher_;
  std::shared_ptr<ResourceTable> resources_;
};

struct PageLoadPayload {
  enum class Event : std::uint8_t { Started, Finished };
  std::string url;
  Event event;
};

}  // namespace kestu
