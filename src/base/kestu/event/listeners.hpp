#pragma once
// The event bus of one application: native listeners (functions in the program) and the
// records of page listeners (callbacks registered by scripts in web views), and emission to both.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/error.hpp"
#include "kestu/event/close_requests.hpp"
#include "kestu/event/scripts.hpp"
#include "kestu/event/target.hpp"
#include "kestu/desktop/page.hpp"

namespace kestu {

// An emission after its payload has been serialised once; a missing payload is "null".
struct EmitArgs {
  std::string event;
  std::string payload;
  // Whether make_emit_args wrote the payload. A payload handed over ready-made is sent as it
  // is, but its delivery script is evaluated alone, since nothing says that it parses.
  bool serialized = false;
};

// A serialisation failure (text that is not UTF-8, for instance) is ErrorKind::Json.
[[nodiscard]] Result<EmitArgs> make_emit_args(std::string event, const nlohmann::json& payload);

// What a native callback receives.
struct Event {
  EventId id;
  std::string payload;
};
using NativeCallback = std::function<void(const Event&)>;

// A script for one web view. `joinable`: its text cannot fail to parse, so it may share one
// evaluation with others. With `call` (a constant name), the text is one element of the list
// that page function is called with, as runtime::vm::EvaluateScript has it.
struct PageScript {
  std::string text;
  bool joinable = false;
  std::string_view call;
};

// Runs one script in one web view (through its dispatcher in the application).
using ScriptRunner = std::function<Result<>(PageScript script)>;

struct PageEndpoint {
  std::string label;
  ScriptRunner evaluate;
};

// The web views that exist now. The bus asks for them on every emission, so a web view that
// has been closed (and left the registry) receives nothing more.
using PageEndpoints = std::function<std::vector<PageEndpoint>()>;

// Decides, by a listener's target, whether that listener hears an emission.
using ListenerFilter = std::function<bool(const EventTarget&)>;

class Listeners {
 public:
  // The endpoints name the web views that exist now; without them only native listeners hear.
  explicit Listeners(PageEndpoints endpoints = {}) : endpoints_(std::move(endpoints)) {}
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  // One counter for native and page listeners alike, from 0.
  EventId next_event_id() { return next_id_.fetch_add(1, std::memory_order_relaxed); }

  // Native listeners. While a native callback runs (on any thread) the table is busy: these
  // calls then queue their work and return at once; it is applied as soon as the table is free.
  EventId listen(std::string event, EventTarget target, NativeCallback callback);
  // An unknown id is ignored.
  void unlisten(EventId id);

  // Page listeners: evaluates the registration script in `webview` and, only if that
  // succeeded, stores the record for page `page` (the web view's document that asked). The id
  // is spent either way. A page that has been replaced by the time this runs gets no record.
  Result<EventId> listen_js(const PageEndpoint& webview, runtime::PageId page, const std::string& event,
                            const EventTarget& target, std::uint32_t handler);
  // Forgets the records of `event` with `id` in every web view; the page has dropped its half.
  void unlisten_js(const std::string& event, EventId id);
  // A new document has committed in the web view `label`: the records its earlier documents
  // made go with them, while those of `page` itself stay, even when they were stored before
  // this was heard of. Kept, they would hold every later close of the window for a listener
  // that no longer exists.
  void page_committed(const std::string& label, runtime::PageId page);
  // Forgets every record of the web view `label`, whose page is gone with it. Kept, they would
  // pile up with every window opened and closed, and a later web view of the same label would
  // inherit them: its window's close requests held for a page that no longer exists.
  void forget_webview(const std::string& label);

  // Whether a page listener for `event` is registered whose target passes `filter`.
  [[nodiscard]] bool has_js_listener(const std::string& event, const ListenerFilter& filter) const;
  // The close flow's question: does a page listen for `event` aimed at window `window_label`
  // (a Window or WebviewWindow target with that label)?
  [[nodiscard]] bool has_js_listener_for_window(const std::string& event, const std::string& window_label) const;
  // Those listeners, in every web view, with the pages that registered them.
  [[nodiscard]] std::vector<HeldListener> js_listeners_for_window(const std::string& event,
                                                                 const std::string& window_label) const;
  // Their ids alone.
  [[nodiscard]] std::vector<EventId> js_listener_ids_for_window(const std::string& event,
                                                               const std::string& window_label) const;

  // Close requests held for the pages that listen for them (see close_requests.hpp).
  CloseRequests close_requests;

  // Emission: page listeners first, one script per web view that has records for the event,
  // then native listeners. An evaluation failure stops the emission and is returned.
  Result<> emit(std::string event, const nlohmann::json& payload);
  // Target Any behaves as emit; otherwise listeners whose target the emission reaches.
  Result<> emit_to(const EventTarget& target, std::string event, const nlohmann::json& payload);
  // Only listeners whose target passes the filter hear the emission.
  Result<> emit_filter(std::string event, const nlohmann::json& payload, ListenerFilter filter);
  // The same with the payload already serialised; an empty filter lets every listener hear.
  Result<> emit_args(const EmitArgs& args, const ListenerFilter& filter);

 private:
  struct NativeHandler {
    EventTarget target;
    NativeCallback callback;
  };
  struct PendingListen {
    EventId id;
    std::string event;
    NativeHandler handler;
  };
  struct PendingUnlisten {
    EventId id;
  };
  struct PendingEmit {
    EmitArgs args;
    ListenerFilter filter;
  };
  using PendingOp = std::variant<PendingListen, PendingUnlisten, PendingEmit>;

  Result<> emit_to_pages(const EmitArgs& args, const ListenerFilter& filter);
  // Applies `op` now if the native table is free, else queues it for whoever holds it.
  void submit(PendingOp op);
  void apply(PendingOp& op);

  const PageEndpoints endpoints_;

  std::atomic<EventId> next_id_{0};

  // Guards `native_busy_` and `pending_`. The table itself belongs to whoever set the busy flag,
  // which is never waited for, so a callback that emits or listens cannot deadlock.
  std::mutex pending_mutex_;
  bool native_busy_ = false;
  std::deque<PendingOp> pending_;
  std::map<std::string, std::map<EventId, NativeHandler>> native_;

  struct PageRecord {
    EventTarget target;
    std::uint64_t document = 0;
  };
  // The records of one web view, by event name and listener id.
  struct WebviewRecords {
    runtime::WebviewId webview = 0;
    // Documents before this one have been replaced: their records are gone, and none is stored for them.
    std::uint64_t first_live = 0;
    std::map<std::string, std::map<EventId, PageRecord>> events;
  };
  // The records of web view `webview` under `label`, which take the place of an older web
  // view's of that label; null when `webview` is the older one. Called with page_mutex_ held.
  WebviewRecords* records_of(const std::string& label, runtime::WebviewId webview);

  // web-view label -> its records
  mutable std::mutex page_mutex_;
  std::map<std::string, WebviewRecords> page_;
};

}  // namespace kestu
