// Downloads the application itself has no handler for: they go to the XDG download directory
// under a safe name reserved for them alone, written under a ".part" name first and given the
// final name only once complete, with the launcher showing progress and a notification at the
// end, whether the download worked or not. Only the service's own documents may start one.
#include <fcntl.h>
#include <fmt/format.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "kestu/runtime/log.hpp"
#include "kestu/runtime/window/launcher.hpp"
#include "kestu/util/task/boundary.hpp"
#include "kestu/util/url.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/download_name.hpp"
#include "tovra/service/download_publish.hpp"
#include "tovra/service/download_source.hpp"

namespace tovra::native {

namespace {

namespace fs = std::filesystem;
namespace util = kestu::util;
using kestu::runtime::log_error;
using kestu::runtime::ProgressBarStatus;

struct Transfer {
  Features* features;
  fs::path directory;
  std::string name;  // the safe name asked for; the final one may carry a number
  fs::path part;     // empty until this download has created (and so owns) its ".part" file
  int percent = -1;
  bool failed = false;
  bool refused = false;
  // The window of a pop-up that was opened for this download's link alone: it has shown no
  // page of its own and will never show one, since its load became this download.
  std::optional<WindowId> empty_window;
  // That window is one the client opened itself, for a person's click on a link of the
  // service's with a target, a modifier or the middle button: it loads the link without a
  // Referer, although the link was the page's.
  bool opened_for_link = false;
};

Transfer* transfer_of(WebKitDownload* download) {
  return static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), "tovra-transfer"));
}

void close_empty_window(Transfer& t) {
  if (!t.empty_window) return;
  const WindowId window = *std::exchange(t.empty_window, std::nullopt);
  t.features->host->close_window(window);
}

fs::path download_directory() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return dir ? fs::path(dir) : fs::path(g_get_home_dir()) / "Downloads";
}

void show_progress(const Features& features, std::optional<std::uint64_t> percent, ProgressBarStatus status) {
  kestu::runtime::set_progress_bar({status, percent, features.config->desktop_entry});
}

void notify_failed(const Transfer& t, const std::string& reason) {
  send_notification(*t.features, "Download failed", fmt::format("{}: {}", t.name, reason), {}, {});
}

// Claims a free name by creating its ".part" file exclusively: of two downloads that want the
// same name, only one can create it, and the other goes on to "name (1)". A name whose final
// file exists is skipped as well.
std::optional<fs::path> reserve_part(const fs::path& directory, const std::string& name) {
  for (unsigned n = 0; n < 10000; ++n) {
    std::string candidate = name;
    if (n > 0) {
      const std::size_t ext = service::download_extension_start(name);
      candidate = fmt::format("{} ({}){}", name.substr(0, ext), n, name.substr(ext));
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(directory / candidate, ec))) continue;
    const fs::path part = directory / (candidate + ".part");
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return part;
    }
    if (errno != EEXIST) {
      log_error(fmt::format("cannot create {}: {}", part.string(), std::strerror(errno)));
      return std::nullopt;
    }
  }
  log_error(fmt::format("no free name for a download of {} in {}", name, directory.string()));
  return std::nullopt;
}

// The request's Referer: the document that asked for the download (WebKit names no frame).
std::string referer_of(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
  const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referer ? referer : "";
}

// A window the page may close whose view has not committed a document: a pop-up or in-app
// window opened for a link that answered with a download. WebKit tells it neither that its load
// finished nor that it failed, so it would stay open, blank, for good.
void note_empty_window(WebKitDownload* download, Transfer& t) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const auto facts = t.features->host->webview(view);
  if (!facts || facts->committed_pages.value_or(1) != 0) return;
  if (!t.features->host->page_may_close(view)) return;
  t.empty_window = facts->window;
  // A pop-up a page asked for is related to its opener; its request is the page's own and is
  // judged like any other.
  t.opened_for_link = !facts->related;
}

bool same_origin(std::string_view origin, const char* url) {
  if (!url) return false;
  auto parsed = util::Url::parse(url);
  return parsed && parsed->origin() == origin;
}

gboolean decide(WebKitDownload* download, const char* suggested, Transfer& t) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  const std::string referer = referer_of(download);
  const std::string& origin = t.features->config->origin;
  const bool from_link = t.opened_for_link && referer.empty() && same_origin(origin, uri);
  if (!from_link && !service::download_from_service(origin, uri ? uri : "", referer)) {
    log_error(fmt::format("a download of {} was refused: it did not come from the service's page (referer \"{}\")",
                          uri ? uri : "?", referer));
    t.refused = true;
    webkit_download_cancel(download);
    return TRUE;
  }
  t.name = service::safe_download_name(suggested ? suggested : "");
  std::error_code ec;
  fs::create_directories(t.directory, ec);
  const auto part = reserve_part(t.directory, t.name);
  if (!part) {
    notify_failed(t, "no name could be reserved for it in the download folder");
    t.refused = true;
    webkit_download_cancel(download);
    return TRUE;
  }
  t.part = *part;
  gchar* file_uri = g_filename_to_uri(t.part.c_str(), nullptr, nullptr);
  // The ".part" file is this download's own, created just now: WebKit writes over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  if (file_uri) webkit_download_set_destination(download, file_uri);
  g_free(file_uri);
  show_progress(*t.features, 0, ProgressBarStatus::Normal);
  return TRUE;
}

gboolean on_decide(WebKitDownload* download, gchar* suggested, gpointer) noexcept {
  Transfer* t = transfer_of(download);
  if (!t) return FALSE;
  return util::guarded_or("download destination", gboolean(FALSE), [&] { return decide(download, suggested, *t); });
}

void on_progress(WebKitDownload* download, GParamSpec*, gpointer) noexcept {
  (void)util::guarded("download progress", [&] {
    Transfer* t = transfer_of(download);
    if (!t) return;
    const int percent = int(webkit_download_get_estimated_progress(download) * 100.0);
    if (percent == t->percent) return;
    t->percent = percent;
    show_progress(*t->features, std::uint64_t(std::clamp(percent, 0, 100)), ProgressBarStatus::Normal);
  });
}

void on_failed(WebKitDownload* download, GError* error, gpointer) noexcept {
  (void)util::guarded("download failure", [&] {
    Transfer* t = transfer_of(download);
    if (!t) return;
    t->failed = true;
    // A download refused or broken off before it had a file leaves its empty window too.
    close_empty_window(*t);
    if (t->refused) return;
    const std::string reason = error && error->message ? error->message : "unknown error";
    if (t->name.empty()) {
      // Broken off before it had an answer, and so before it was accepted: no page may fill
      // the desktop with notices of downloads that never started.
      log_error(fmt::format("a download failed before it began: {}", reason));
      return;
    }
    log_error(fmt::format("download of {} failed: {}", t->name, reason));
    // Only the file this download created itself is removed, never another download's.
    std::error_code ec;
    if (!t->part.empty()) fs::remove(t->part, ec);
    show_progress(*t->features, std::nullopt, ProgressBarStatus::None);
    notify_failed(*t, reason);
  });
}

void on_finished(WebKitDownload* download, gpointer) noexcept {
  (void)util::guarded("download completion", [&] {
    Transfer* t = transfer_of(download);
    if (!t || t->failed || t->part.empty()) return;
    show_progress(*t->features, std::nullopt, ProgressBarStatus::None);
    const auto final_path = service::publish_download(t->part, t->directory, t->name, service::system_publish_calls());
    if (!final_path) {
      log_error(fmt::format("cannot name the download {}: {}", t->part.string(), final_path.error()));
      notify_failed(*t, fmt::format("{}; it is kept as {}", final_path.error(), t->part.filename().string()));
      return;
    }
    const std::string shown = final_path->filename().string();
    send_notification(*t->features, "Download complete", shown, {{"open", "Open"}, {"show", "Show in folder"}},
                      {{}, 0, final_path->string()});
  });
}

// The empty window goes once the download has a file of its own: by then the network process
// has taken it over, and it goes on without the view that started it. Closing it before then,
// while the load was still being turned into a download, would cancel the download with it.
void on_destination_created(WebKitDownload* download, gchar*, gpointer) noexcept {
  (void)util::guarded("download window", [&] {
    if (Transfer* t = transfer_of(download)) close_empty_window(*t);
  });
}

}  // namespace

void handle_download(Features& features, WebKitDownload* download) {
  (void)util::guarded("download start", [&] {
    auto* t = new Transfer{&features, download_directory(), {}, {}};
    g_object_set_data_full(G_OBJECT(download), "tovra-transfer", t, [](gpointer p) { delete static_cast<Transfer*>(p); });
    note_empty_window(download, *t);
    // Connected after the application's own download handling, which decides first when it has
    // a handler; a destination already chosen is left alone.
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide), nullptr);
    g_signal_connect(download, "created-destination", G_CALLBACK(on_destination_created), nullptr);
    g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(on_progress), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
  });
}

}  // namespace tovra::native
