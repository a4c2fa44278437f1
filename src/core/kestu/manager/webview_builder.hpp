#pragma once
// The description of a web view before the framework completes it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestu/config/window_config.hpp"
#include "kestu/error.hpp"
#include "kestu/desktop/pending_webview.hpp"

namespace kestu {

class AppHandle;
class Webview;
class Window;
struct PageLoadPayload;

// How a web view answers its page asking for a new window: WebKit's own way (on this
// platform: nothing opens), nothing, or a window the handler has just created for it, whose
// web view was built `related_to` the asking one.
class NewWindowResponse {
 public:
  // The three answers; create() names the window just made for the request.
  static NewWindowResponse allow() { return NewWindowResponse(runtime::NewWindowResponse::allow()); }
  static NewWindowResponse deny() { return NewWindowResponse(runtime::NewWindowResponse::deny()); }
  static NewWindowResponse create(const Window& window);

  // The answer as the runtime reads it.
  [[nodiscard]] const runtime::NewWindowResponse& for_runtime() const { return answer_; }

 private:
  explicit NewWindowResponse(runtime::NewWindowResponse answer) : answer_(answer) {}
  runtime::NewWindowResponse answer_;
};

class WebviewBuilder {
 public:
  using NewWindowHandler = std::function<NewWindowResponse(const Webview&, const std::string& url)>;
  using DownloadHandler = std::function<bool(const Webview&, runtime::DownloadEvent&)>;
  using TitleHandler = std::function<void(const Webview&, const std::string& title)>;
  using PageLoadHandler = std::function<void(const Webview&, const PageLoadPayload&)>;

  // A web view described by a window configuration entry, under its own label.
  WebviewBuilder(std::string label, WindowConfig config) : label_(std::move(label)), config_(std::move(config)) {}
  // The entry's web view, labelled as the entry's window is.
  static WebviewBuilder from_config(const WindowConfig& config) { return WebviewBuilder(config.label, config); }

  // The label and the entry the web view is built from, as given.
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
  // The handlers below are called with this web view's handle, and not at all while it is not
  // registered (a download is then denied, a new window refused).
  WebviewBuilder& on_page_load(PageLoadHandler handler) {
    on_page_load_ = std::move(handler);
    return *this;
  }
  // Decides what the page's window.open or target=_blank does.
  WebviewBuilder& on_new_window(NewWindowHandler handler) {
    on_new_window_ = std::move(handler);
    return *this;
  }
  // True lets a requested download go on; the handler may change where the file goes.
  WebviewBuilder& on_download(DownloadHandler handler) {
    on_download_ = std::move(handler);
    return *this;
  }
  // Hears every change of the page's document title.
  WebviewBuilder& on_document_title_changed(TitleHandler handler) {
    on_document_title_changed_ = std::move(handler);
    return *this;
  }
  // Builds this web view for a new-window request of `opener`: it shares the opener's web
  // process and context, and WebKit loads the requested page into it.
  WebviewBuilder& related_to(const Webview& opener);

  // The complete description for the runtime, or the first error of preparing it.
  Result<std::shared_ptr<runtime::PendingWebview>> into_pending_webview(const AppHandle& app,
                                                                        const std::string& window_label) &&;

 private:
  std::string label_;
  WindowConfig config_;
  std::vector<InitializationScript> initialization_scripts_;
  std::function<bool(const std::string&)> on_navigation_;
  PageLoadHandler on_page_load_;
  NewWindowHandler on_new_window_;
  DownloadHandler on_download_;
  TitleHandler on_document_title_changed_;
  std::optional<runtime::WebviewId> related_view_;
};

}  // namespace kestu
