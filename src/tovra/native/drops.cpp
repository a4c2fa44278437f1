// Files dropped on the service's page, handed to its drop listeners (see service_drop.js).
// The page's own world may call no command, so the script lives in a world of its own with a
// message handler only that world sees; and whatever the message says, the answer is the
// files of the drop the desktop delivered last, read once.
#include <fmt/format.h>

#include <filesystem>

#include "kestu/runtime/log.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"
#include "kestu/util/task/workers.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/dropped_files.hpp"
#include "tovra/service/page_scripts.hpp"

namespace tovra::native {

namespace {

using kestu::runtime::log_error;
namespace util = kestu::util;

constexpr const char* kDropWorld = "tovra-service-drop";
constexpr const char* kDropHandler = "drop";

std::string media_type_of(const std::string& name) {
  gboolean uncertain = FALSE;
  gchar* content_type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
  gchar* mime = uncertain ? nullptr : g_content_type_get_mime_type(content_type);
  std::string out = mime ? mime : "";
  g_free(mime);
  g_free(content_type);
  return out;
}

// On the main thread.
void answer_drop(Features& features, std::uint64_t id, const service::DropContents& contents) {
  auto it = features.drop_questions.find(id);
  if (it == features.drop_questions.end()) return;
  for (const auto& why : contents.skipped) util::log_warn(fmt::format("a file stays out of the drop: {}", why.message()));
  const std::string json =
      util::guarded_or<std::string>("answering a drop", "[]", [&] { return service::dropped_files_json(contents); });
  JSCValue* value = jsc_value_new_string(it->second.context.get(), json.c_str());
  webkit_script_message_reply_return_value(it->second.reply, value);
  g_object_unref(value);
  features.drop_questions.erase(it);
}

gboolean on_drop_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) noexcept {
  const auto& target = *static_cast<const ViewTarget*>(data);
  Features* features = target.features;
  WebKitWebView* view = target.view;
  // One drop is handed over once, and only to the service's page.
  std::vector<std::string> dropped = features->host->take_dropped_paths(view);
  if (!is_service_uri(*features, webkit_web_view_get_uri(view))) dropped.clear();

  const std::uint64_t id = features->next_drop_question++;
  features->drop_questions.try_emplace(id, reply, jsc_value_get_context(message));
  std::vector<std::filesystem::path> paths(dropped.begin(), dropped.end());
  // The files may be large or on a slow disk: read on a worker, answered on the main thread.
  const bool spawned = util::workers().spawn([features, id, paths = std::move(paths)] {
    service::DropContents contents;
    (void)util::guarded("reading dropped files", [&] {
      contents = service::read_dropped_files(paths);
      for (auto& file : contents.files) file.type = media_type_of(file.name);
    });
    // Without a loop to answer on, the question goes with the service's state.
    (void)features->host->post([features, id, contents = std::move(contents)] { answer_drop(*features, id, contents); });
  });
  if (!spawned) answer_drop(*features, id, {});
  return TRUE;
}

}  // namespace

Features::DropQuestion::DropQuestion(WebKitScriptMessageReply* r, JSCContext* c)
    : reply(webkit_script_message_reply_ref(r)), context(GObjectPtr<JSCContext>::ref(c)) {}

Features::DropQuestion::~DropQuestion() { webkit_script_message_reply_unref(reply); }

void connect_service_drops(Features& features, WebKitWebView* view) {
  auto source = service::render_drop_script(features.config->origin, kDropHandler);
  if (!source) {
    log_error(fmt::format("no file drops for the service's page: {}", source.error()));
    return;
  }
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kDropHandler, kDropWorld)) {
    log_error("no file drops for the service's page: the message handler is taken");
    return;
  }
  kestu::runtime::add_user_script(view, *source, {.all_frames = false, .world = kDropWorld});
  connect_view_message(ucm, fmt::format("script-message-with-reply-received::{}", kDropHandler),
                       G_CALLBACK(on_drop_message), features, view);
}

}  // namespace tovra::native
