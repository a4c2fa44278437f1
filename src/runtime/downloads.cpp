// Downloads the application itself has no handler for: they go to the XDG download directory
// under a safe and unused name, written under a ".part" name first and given the final name
// only once complete, with the launcher showing progress and a notification at the end.
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/service/download_name.hpp"
#include "runtime/desktop_runtime.hpp"
#include "runtime/log.hpp"
#include "runtime/service_features.hpp"
#include "runtime/window_ops.hpp"

namespace kestu::runtime {

namespace {

namespace fs = std::filesystem;

struct Transfer {
  DesktopRuntime* runtime;
  fs::path directory;
  std::string name;  // the safe name asked for; the final one may carry a number
  fs::path part;
  int percent = -1;
  bool failed = false;
};

Transfer* transfer_of(WebKitDownload* download) {
  return static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), "kestu-transfer"));
}

fs::path download_directory() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return dir ? fs::path(dir) : fs::path(g_get_home_dir()) / "Downloads";
}

bool taken(const fs::path& directory, const std::string& name) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(directory / name, ec)) || fs::exists(fs::symlink_status(directory / (name + ".part"), ec));
}

void show_progress(DesktopRuntime& runtime, std::optional<std::uint64_t> percent, ProgressBarStatus status) {
  set_progress_bar({status, percent, runtime.service()->config->desktop_entry});
}

gboolean on_decide(WebKitDownload* download, gchar* suggested, gpointer data) noexcept {
  auto* runtime = static_cast<DesktopRuntime*>(data);
  auto* t = new Transfer{runtime, download_directory(), service::safe_download_name(suggested ? suggested : ""), {}};
  g_object_set_data_full(G_OBJECT(download), "kestu-transfer", t, [](gpointer p) { delete static_cast<Transfer*>(p); });
  std::error_code ec;
  fs::create_directories(t->directory, ec);
  const auto part = service::unique_download_name(t->name, [&](const std::string& n) { return taken(t->directory, n); });
  if (!part) {
    log_error(fmt::format("no free name for a download of {} in {}", t->name, t->directory.string()));
    webkit_download_cancel(download);
    return TRUE;
  }
  t->part = t->directory / (*part + ".part");
  gchar* uri = g_filename_to_uri(t->part.c_str(), nullptr, nullptr);
  webkit_download_set_allow_overwrite(download, FALSE);
  if (uri) webkit_download_set_destination(download, uri);
  g_free(uri);
  show_progress(*runtime, 0, ProgressBarStatus::Normal);
  return TRUE;
}

void on_progress(WebKitDownload* download, GParamSpec*, gpointer) noexcept {
  Transfer* t = transfer_of(download);
  if (!t) return;
  const int percent = int(webkit_download_get_estimated_progress(download) * 100.0);
  if (percent == t->percent) return;
  t->percent = percent;
  show_progress(*t->runtime, std::uint64_t(std::clamp(percent, 0, 100)), ProgressBarStatus::Normal);
}

// Gives the complete file its final name without ever replacing a file: link(2) refuses a
// name that exists, where rename(2) would overwrite it.
std::optional<fs::path> publish(const Transfer& t) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = service::unique_download_name(t.name, [&](const std::string& n) {
      std::error_code ec;
      return fs::exists(fs::symlink_status(t.directory / n, ec));
    });
    if (!name) return std::nullopt;
    const fs::path target = t.directory / *name;
    if (::link(t.part.c_str(), target.c_str()) == 0) {
      ::unlink(t.part.c_str());
      return target;
    }
    if (errno != EEXIST) {
      log_error(fmt::format("cannot name the download {}: {}", target.string(), std::strerror(errno)));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) noexcept {
  Transfer* t = transfer_of(download);
  if (!t) return;
  t->failed = true;
  log_error(fmt::format("download of {} failed: {}", t->name, error ? error->message : "unknown error"));
  std::error_code ec;
  if (!t->part.empty()) fs::remove(t->part, ec);
  show_progress(*t->runtime, std::nullopt, ProgressBarStatus::None);
}

void on_finished(WebKitDownload* download, gpointer) noexcept {
  Transfer* t = transfer_of(download);
  if (!t || t->failed) return;
  show_progress(*t->runtime, std::nullopt, ProgressBarStatus::None);
  const auto final_path = publish(*t);
  if (!final_path) return;
  const std::string shown = final_path->filename().string();
  send_notification(*t->runtime, "Download complete", shown, {{"open", "Open"}, {"show", "Show in folder"}},
                    {{}, 0, final_path->string()});
}

void on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) noexcept {
  // Connected after the application's own download handling, which decides first when it has
  // a handler; a destination already chosen is left alone.
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide), data);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(on_progress), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void connect_downloads(DesktopRuntime& runtime, WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_started), &runtime);
}

}  // namespace kestu::runtime
