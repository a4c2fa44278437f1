#include "tovra/resilience.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include "kestu/app/builder.hpp"
#include "tovra/offline_page.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"

namespace tovra {

using Kind = kestu::runtime::LoadTrouble::Kind;

namespace {

bool is_process_end(Kind kind) {
  return kind == Kind::WebProcessCrashed || kind == Kind::WebProcessMemory || kind == Kind::WebProcessEnded;
}

void navigate(const kestu::Webview& webview, const std::string& url) {
  if (auto r = webview.dispatcher().set(kestu::runtime::vm::Navigate{url}); !r)
    kestu::util::log_warn(fmt::format("could not load {}: {}", url, r.error().message()));
}

}  // namespace

// The system bus connection that hears the machine wake up; absent on machines without logind.
struct Resilience::System {
  kestu::util::GObjectPtr<GDBusConnection> bus;
  unsigned sleep_signal = 0;
  ~System() {
    if (bus && sleep_signal) g_dbus_connection_signal_unsubscribe(bus.get(), sleep_signal);
  }
};

Resilience::Resilience(std::string chat_url) : chat_url_(std::move(chat_url)), target_(chat_url_) { watch_system(); }

Resilience::~Resilience() {
  leave_offline();
  if (network_signal_) g_signal_handler_disconnect(g_network_monitor_get_default(), network_signal_);
}

void Resilience::install(kestu::Builder& builder, std::shared_ptr<Resilience> self) {
  builder.on_load_trouble([self](const kestu::Webview& w, const kestu::runtime::LoadTrouble& t) { self->trouble(w, t); });
  builder.on_page_load([self](const kestu::Webview& w, const kestu::PageLoadPayload& p) { self->page_load(w, p); });
}

void Resilience::watch_system() {
  network_signal_ = g_signal_connect(g_network_monitor_get_default(), "network-changed",
                                     G_CALLBACK(+[](GNetworkMonitor*, gboolean available, gpointer self) noexcept {
                                       if (available)
                                         (void)kestu::util::guarded("network change",
                                                                    [&] { static_cast<Resilience*>(self)->try_now(); });
                                     }),
                                     this);
  system_ = std::make_unique<System>();
  kestu::util::GErrorPtr error;
  // Without a system bus there is no wake-up to hear; the timer still tries again.
  system_->bus =
      kestu::util::GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out()));
  if (!system_->bus) {
    kestu::util::log_debug(fmt::format("no system bus, waking up is not noticed: {}", kestu::util::message_of(error, "")));
    return;
  }
  system_->sleep_signal = g_dbus_connection_signal_subscribe(
      system_->bus.get(), "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* args,
          gpointer self) noexcept {
        gboolean going = TRUE;
        if (g_variant_is_of_type(args, G_VARIANT_TYPE("(b)"))) g_variant_get(args, "(b)", &going);
        if (!going) (void)kestu::util::guarded("wake-up", [&] { static_cast<Resilience*>(self)->try_now(); });
      },
      this, nullptr);
}

void Resilience::trouble(const kestu::Webview& webview, const kestu::runtime::LoadTrouble& trouble) {
  webview_ = webview;
  load_failed_ = true;
  cancel();
  kestu::util::log_warn(fmt::format("{} could not be shown: {}", trouble.url.empty() ? "the page" : trouble.url,
                                    trouble.detail));
  if (is_process_end(trouble.kind)) {
    // The offline page's own process may end too; the page to go back to is still the last one.
    if (is_web_page(trouble.url)) target_ = trouble.url;
    automatic_ = crashes_.ended(CrashGuard::Clock::now());
    if (automatic_) {
      // A short notice, then the page again in a new web process.
      show_offline(offline_page_url(offline_reason(trouble.kind, true), trouble.detail, target_, std::chrono::seconds{1}));
      schedule(std::chrono::seconds{1});
    } else {
      kestu::util::log_warn(fmt::format("the web process ended {} times within a minute; the offline page waits for "
                                        "Retry: {}",
                                        CrashGuard::kLimit, trouble.detail));
      show_offline(offline_page_url(offline_reason(trouble.kind, false), trouble.detail, target_, std::nullopt));
    }
    return;
  }
  // A failure of the offline page itself is not tried again: it would only fail again.
  if (!is_web_page(trouble.url)) return;
  target_ = trouble.url;
  automatic_ = true;
  const auto delay = retry_.failed();
  show_offline(offline_page_url(offline_reason(trouble.kind, false), trouble.detail, target_, delay));
  schedule(delay);
}

void Resilience::page_load(const kestu::Webview& webview, const kestu::PageLoadPayload& load) {
  if (!is_web_page(load.url)) {
    // Another page of the client's own was opened in place of the offline page: the user went
    // somewhere, and a try now would take them away from it.
    if (load.event == kestu::PageLoadPayload::Event::Started && !is_offline_page(load.url)) leave_offline();
    return;
  }
  webview_ = webview;
  if (load.event == kestu::PageLoadPayload::Event::Started) {
    // A try is under way, whoever started it (the timer or the Retry button).
    load_failed_ = false;
    cancel();
    return;
  }
  if (load_failed_) return;
  offline_ = false;
  automatic_ = true;
  retry_.succeeded();
}

void Resilience::try_now() {
  if (!offline_ || !automatic_) return;
  schedule(retry_.network_up());
}

void Resilience::show_offline(const std::string& url) {
  offline_ = true;
  offline_url_ = url;
  // Not from inside WebKit's signal: the failed load is still being torn down there.
  if (offline_idle_) return;
  offline_idle_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer self) noexcept -> gboolean {
        auto* me = static_cast<Resilience*>(self);
        me->offline_idle_ = 0;
        (void)kestu::util::guarded("offline page", [&] {
          if (me->offline_ && me->webview_) navigate(*me->webview_, me->offline_url_);
        });
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Resilience::leave_offline() {
  offline_ = false;
  cancel();
  if (offline_idle_) g_source_remove(offline_idle_);
  offline_idle_ = 0;
}

void Resilience::schedule(std::chrono::seconds delay) {
  cancel();
  timer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count() * 1000),
      +[](gpointer self) noexcept -> gboolean {
        auto* me = static_cast<Resilience*>(self);
        me->timer_ = 0;
        (void)kestu::util::guarded("retry", [&] { me->go_back(); });
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Resilience::cancel() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

void Resilience::go_back() {
  if (offline_ && webview_) navigate(*webview_, target_);
}

}  // namespace tovra
