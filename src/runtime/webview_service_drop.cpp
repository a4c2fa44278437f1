// Files dropped on the service's page, handed to its drop listeners (see service_drop.js).
// The page's own world may call no command, so the script lives in a world of its own with a
// message handler only that world sees; and whatever the message says, the answer is the
// files of the drop the desktop delivered last, read once.
#include <fmt/format.h>

#include <filesystem>

#include "core/scripts/scripts.hpp"
#include "core/service/dropped_files.hpp"
#include "runtime/desktop_runtime.hpp"
#include "runtime/log.hpp"
#include "runtime/service_features.hpp"
#include "util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

constexpr const char* kDropWorld = "kestu-service-drop";
constexpr const char* kDropHandler = "drop";

struct DropRead {
  std::vector<std::filesystem::path> paths;
  service::DropContents contents;
  // Main-thread objects, released by the answer on the main thread: the task itself may be
  // finalized on its worker.
  GObjectPtr<JSCContext> context;
  WebKitScriptMessageReply* reply = nullptr;
};

std::string media_type_of(const std::string& name) {
  gboolean uncertain = FALSE;
  gchar* content_type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
  gchar* mime = uncertain ? nullptr : g_content_type_get_mime_type(content_type);
  std::string out = mime ? mime : "";
  g_free(mime);
  g_free(content_type);
  return out;
}

// On a GLib worker: the files may be large or on a slow disk.
void read_drop(GTask* task, gpointer, gpointer task_data, GCancellable*) noexcept {
  auto* read = static_cast<DropRead*>(task_data);
  (void)util::guarded("reading dropped files", [&] {
    read->contents = service::read_dropped_files(read->paths);
    for (auto& file : read->contents.files) file.type = media_type_of(file.name);
  });
  g_task_return_boolean(task, TRUE);
}

void answer_drop(GObject*, GAsyncResult* result, gpointer) noexcept {
  auto* read = static_cast<DropRead*>(g_task_get_task_data(G_TASK(result)));
  for (const auto& why : read->contents.skipped) log_error(fmt::format("a dropped file stays out: {}", why.message()));
  std::string json = util::guarded_or<std::string>("answering a drop", "[]", [&] {
    return service::dropped_files_json(read->contents);
  });
  JSCValue* value = jsc_value_new_string(read->context.get(), json.c_str());
  webkit_script_message_reply_return_value(read->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(std::exchange(read->reply, nullptr));
  read->context.reset();
}

gboolean on_drop_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  // One drop is handed over once, and only to the service's page.
  std::vector<std::string> paths = std::exchange(state->dropped_paths, {});
  if (!is_service_uri(*state->runtime->service(), webkit_web_view_get_uri(state->view))) paths.clear();

  auto* read = new DropRead;
  read->paths.assign(paths.begin(), paths.end());
  read->context = GObjectPtr<JSCContext>::ref(jsc_value_get_context(message));
  read->reply = webkit_script_message_reply_ref(reply);
  // No source object: the task could drop the last reference to it on the worker.
  GTask* task = g_task_new(nullptr, nullptr, answer_drop, nullptr);
  g_task_set_task_data(task, read, [](gpointer p) { delete static_cast<DropRead*>(p); });
  g_task_run_in_thread(task, read_drop);
  g_object_unref(task);
  return TRUE;
}

}  // namespace

void connect_service_drops(ServiceFeatures& features, WebKitWebView* view, WebviewState& state) {
  auto source = scripts::render_service_drop_script(features.config->origin, kDropHandler);
  if (!source) {
    log_error(fmt::format("no file drops for the service's page: {}", source.error()));
    return;
  }
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kDropHandler, kDropWorld)) {
    log_error("no file drops for the service's page: the message handler is taken");
    return;
  }
  WebKitUserScript* script =
      webkit_user_script_new_for_world(source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kDropWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  g_signal_connect(ucm, fmt::format("script-message-with-reply-received::{}", kDropHandler).c_str(),
                   G_CALLBACK(on_drop_message), &state);
}

}  // namespace kestu::runtime
