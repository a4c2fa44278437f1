/*
 * Carries calls between the runtime and its native extensions, in both directions. The factory at
 * the end initializes a runtime and attaches the extensions to it; from then on new contexts,
 * views, downloads and WebKit signals are passed to them, and they reach back through
 * ExtensionHost. Calls into an extension are guarded, so one that throws does not keep the next
 * from being called. Extensions must be attached before the first view is created, since a view
 * made without them gets no hooks.
 */
#include "kestu/runtime/extension.hpp"

#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/webview/extension_calls.hpp"
#include "kestu/runtime/webview/entry.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// A snapshot: the page count is read once, and stays empty when the view has no counter.
WebviewFacts facts_of(const WebviewState& state) {
  std::optional<std::uint64_t> pages;
  if (state.page_counter) pages = state.page_counter->load(std::memory_order_acquire);
  return {state.window_id, state.webview_id, state.label, pages, state.related_view.has_value()};
}

// Whether any extension takes it; a failing extension has not.
template <class Ask>
bool any_takes(const DesktopRuntime& runtime, const char* what, Ask ask) {
  // Extensions are asked in list order and the first that takes it ends the search, so later ones
  // never hear of the request.
  for (const auto& extension : runtime.extensions())
    if (util::guarded_or(what, false, [&] { return ask(*extension); })) return true;
  return false;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) noexcept {
  const auto* state = static_cast<const WebviewState*>(data);
  // Untaken, WebKit's own handler denies it.
  return any_takes(*state->runtime, "permission request",
                   [&](NativeExtension& e) { return e.permission_requested(view, request); });
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer data) noexcept {
  const auto* state = static_cast<const WebviewState*>(data);
  return any_takes(*state->runtime, "showing a notification",
                   [&](NativeExtension& e) { return e.notification_shown(view, notification); });
}

// Serves both notify::title and notify::uri, so title_changed also comes when only the URI
// changed, without saying which of the two it was.
void on_title_or_uri(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  const auto* state = static_cast<const WebviewState*>(data);
  for (const auto& extension : state->runtime->extensions())
    (void)util::guarded("title change", [&] { extension->title_changed(view); });
}

}  // namespace

Result<> ExtensionHost::post(util::UniqueFunction<void()> work) const { return runtime_->post(msg::Task{std::move(work)}); }

GtkWindow* ExtensionHost::window(WindowId id) const {
  auto it = runtime_->windows().find(id);
  return it == runtime_->windows().end() ? nullptr : it->second->inner.get();
}

std::string ExtensionHost::window_label(WindowId id) const {
  auto it = runtime_->windows().find(id);
  return it == runtime_->windows().end() ? std::string() : it->second->label;
}

std::vector<WindowId> ExtensionHost::windows() const {
  std::vector<WindowId> ids;
  for (const auto& [id, window] : runtime_->windows()) ids.push_back(id);
  return ids;
}

void ExtensionHost::close_window(WindowId id) const { (void)runtime_->post(msg::Window{id, wm::Close{}}); }

// Gives nothing for a null view or one that has no runtime state attached.
std::optional<WebviewFacts> ExtensionHost::webview(WebKitWebView* view) const {
  const WebviewState* state = view ? webview_state(view) : nullptr;
  if (!state) return std::nullopt;
  return facts_of(*state);
}

// A view without a close handler answers false, the same as a handler that refuses.
bool ExtensionHost::page_may_close(WebKitWebView* view) const {
  const WebviewState* state = view ? webview_state(view) : nullptr;
  return state && state->close_handler && state->close_handler();
}

// Taking empties the list, so a second call for the same drop gets nothing.
std::vector<std::string> ExtensionHost::take_dropped_paths(WebKitWebView* view) const {
  WebviewState* state = view ? webview_state(view) : nullptr;
  return state ? std::exchange(state->dropped_paths, {}) : std::vector<std::string>{};
}

// An empty world means the page's own script world, a name an isolated one. The script is injected
// at document start, so a document already loaded does not get it until the next load.
void add_user_script(WebKitWebView* view, const std::string& source, const UserScriptPlace& place) {
  const auto frames = place.all_frames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  WebKitUserScript* script =
      place.world.empty()
          ? webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                             place.world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

void connect_extension_hooks(WebKitWebView* view, WebviewState& state) {
  const auto& extensions = state.runtime->extensions();
  if (extensions.empty()) return;
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), &state);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title_or_uri), &state);
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_title_or_uri), &state);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &state);
  // Signals are connected by now, so a title change that an extension causes in webview_created is
  // already reported.
  const WebviewFacts facts = facts_of(state);
  for (const auto& extension : extensions)
    (void)util::guarded("a new web view", [&] { extension->webview_created(view, facts); });
}

void tell_extensions_of_context(DesktopRuntime& runtime, WebKitWebContext* context) {
  for (const auto& extension : runtime.extensions())
    (void)util::guarded("a new web context", [&] { extension->web_context_created(context); });
}

void tell_extensions_of_download(DesktopRuntime& runtime, WebKitDownload* download) {
  for (const auto& extension : runtime.extensions())
    (void)util::guarded("a download", [&] { extension->download_started(download); });
}

// The host and the list are in place before the first attached call, since an extension may use
// the host at once. The host belongs to the runtime, so an extension must not use it after the
// runtime is gone.
void DesktopRuntime::attach_extensions(std::vector<std::shared_ptr<NativeExtension>> extensions) {
  extension_host_ = std::make_unique<ExtensionHost>(*this);
  extensions_ = std::move(extensions);
  for (const auto& extension : extensions_)
    (void)util::guarded("attaching an extension", [&] { extension->attached(*extension_host_); });
}

// Each call copies the list, so the factory can be called again, with the same extension objects
// shared between the runtimes. When init fails, no extension is attached.
RuntimeFactory desktop_runtime(std::vector<std::shared_ptr<NativeExtension>> extensions) {
  return [extensions = std::move(extensions)](const InitArgs& args) -> Result<std::shared_ptr<Runtime>> {
    auto rt = DesktopRuntime::init(args);
    if (!rt) return std::unexpected(rt.error());
    (*rt)->attach_extensions(extensions);
    return std::shared_ptr<Runtime>(std::move(*rt));
  };
}

}  // namespace kestu::runtime
