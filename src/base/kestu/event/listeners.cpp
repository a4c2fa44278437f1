#include "kestu/event/listeners.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "kestu/scripts/scripts.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu {

namespace {

// A listener that throws must not take the others with it, nor leave the table marked busy
// (every later listen, unlisten and emit would then only queue, for ever).
void deliver(const NativeCallback& callback, const Event& event) {
  util::guarded(fmt::format("event listener {}", event.id), [&] { callback(event); });
}

}  // namespace

Result<EmitArgs> make_emit_args(std::string event, const nlohmann::json& payload) {
  try {
    return EmitArgs{std::move(event), payload.dump(), true};
  } catch (const nlohmann::json::exception& e) {
    return fail(ErrorKind::Json, e.what());
  }
}

EventId Listeners::listen(std::string event, EventTarget target, NativeCallback callback) {
  const EventId id = next_event_id();
  submit(PendingListen{id, std::move(event), NativeHandler{std::move(target), std::move(callback)}});
  return id;
}

void Listeners::unlisten(EventId id) { submit(PendingUnlisten{id}); }

void Listeners::submit(PendingOp op) {
  {
    std::lock_guard lock(pending_mutex_);
    if (native_busy_) {
      pending_.push_back(std::move(op));
      return;
    }
    native_busy_ = true;
  }
  apply(op);
  // Whatever was queued while the table was held is applied before the table is let go,
  // checked under the same lock that queues it, so nothing can be left behind.
  for (;;) {
    std::deque<PendingOp> queued;
    {
      std::lock_guard lock(pending_mutex_);
      if (pending_.empty()) {
        native_busy_ = false;
        return;
      }
      queued.swap(pending_);
    }
    for (auto& next : queued) apply(next);
  }
}

void Listeners::apply(PendingOp& op) {
  if (auto* listen = std::get_if<PendingListen>(&op)) {
    native_[listen->event].insert_or_assign(listen->id, std::move(listen->handler));
  } else if (auto* unlisten = std::get_if<PendingUnlisten>(&op)) {
    for (auto it = native_.begin(); it != native_.end();) {
      it->second.erase(unlisten->id);
      it = it->second.empty() ? native_.erase(it) : std::next(it);
    }
  } else if (auto* emit = std::get_if<PendingEmit>(&op)) {
    const auto handlers = native_.find(emit->args.event);
    if (handlers == native_.end()) return;
    // Callbacks that listen or unlisten only queue, so the map does not change under this loop.
    for (const auto& [id, handler] : handlers->second) {
      if (emit->filter && !emit->filter(handler.target)) continue;
      deliver(handler.callback, Event{id, emit->args.payload});
    }
  }
}

Listeners::WebviewRecords* Listeners::records_of(const std::string& label, runtime::WebviewId webview) {
  auto [it, added] = page_.try_emplace(label);
  if (added) {
    it->second.webview = webview;
  } else if (it->second.webview != webview) {
    // Ids are never reused and count up: a smaller one is a closed web view's, late.
    if (it->second.webview > webview) return nullptr;
    it->second = WebviewRecords{webview, 0, {}};
  }
  return &it->second;
}

Result<EventId> Listeners::listen_js(const PageEndpoint& webview, runtime::PageId page, const std::string& event,
                                     const EventTarget& target, std::uint32_t handler) {
  const EventId id = next_event_id();
  if (!webview.evaluate) return fail(ErrorKind::WebviewNotFound);
  if (auto done = webview.evaluate(PageScript{listener_registration_script(event, id, target, handler), true}); !done)
    return fail(std::move(done.error()));
  std::lock_guard lock(page_mutex_);
  WebviewRecords* records = records_of(webview.label, page.webview);
  // The page asked, and was replaced before its record was stored: the record would have gone
  // with it.
  if (!records || page.document < records->first_live) return id;
  records->events[event].insert_or_assign(id, PageRecord{target, page.document});
  return id;
}

void Listeners::unlisten_js(const std::string& event, EventId id) {
  std::lock_guard lock(page_mutex_);
  for (auto& [label, records] : page_) {
    const auto it = records.events.find(event);
    if (it == records.events.end()) continue;
    it->second.erase(id);
    if (it->second.empty()) records.events.erase(it);
  }
}

void Listeners::page_committed(const std::string& label, runtime::PageId page) {
  std::lock_guard lock(page_mutex_);
  WebviewRecords* records = records_of(label, page.webview);
  if (!records) return;
  // By document number, not by arrival: a record the new page made before this was heard of
  // carries the new number and stays.
  records->first_live = std::max(records->first_live, page.document);
  for (auto it = records->events.begin(); it != records->events.end();) {
    std::erase_if(it->second, [&](const auto& entry) { return entry.second.document < records->first_live; });
    it = it->second.empty() ? records->events.erase(it) : std::next(it);
  }
}

void Listeners::forget_webview(const std::string& label) {
  std::lock_guard lock(page_mutex_);
  page_.erase(label);
}

bool Listeners::has_js_listener(const std::string& event, const ListenerFilter& filter) const {
  std::lock_guard lock(page_mutex_);
  for (const auto& [label, records] : page_) {
    const auto it = records.events.find(event);
    if (it == records.events.end()) continue;
    for (const auto& [id, record] : it->second)
      if (!filter || filter(record.target)) return true;
  }
  return false;
}

namespace {

bool aimed_at_window(const EventTarget& target, const std::string& window_label) {
  return (target.kind == EventTarget::Kind::Window || target.kind == EventTarget::Kind::WebviewWindow) &&
         target.label == window_label;
}

}  // namespace

bool Listeners::has_js_listener_for_window(const std::string& event, const std::string& window_label) const {
  return has_js_listener(event, [&](const EventTarget& target) { return aimed_at_window(target, window_label); });
}

std::vector<HeldListener> Listeners::js_listeners_for_window(const std::string& event,
                                                            const std::string& window_label) const {
  std::vector<HeldListener> found;
  std::lock_guard lock(page_mutex_);
  for (const auto& [label, records] : page_) {
    const auto it = records.events.find(event);
    if (it == records.events.end()) continue;
    for (const auto& [id, record] : it->second)
      if (aimed_at_window(record.target, window_label))
        found.push_back(HeldListener{id, runtime::PageId{records.webview, record.document}});
  }
  return found;
}

std::vector<EventId> Listeners::js_listener_ids_for_window(const std::string& event,
                                                          const std::string& window_label) const {
  std::vector<EventId> ids;
  for (const auto& listener : js_listeners_for_window(event, window_label)) ids.push_back(listener.id);
  return ids;
}

Result<> Listeners::emit(std::string event, const nlohmann::json& payload) {
  return emit_filter(std::move(event), payload, {});
}

Result<> Listeners::emit_to(const EventTarget& target, std::string event, const nlohmann::json& payload) {
  if (target.kind == EventTarget::Kind::Any) return emit(std::move(event), payload);
  return emit_filter(std::move(event), payload,
                     [target](const EventTarget& listener) { return target_reaches(target, listener); });
}

Result<> Listeners::emit_filter(std::string event, const nlohmann::json& payload, ListenerFilter filter) {
  auto args = make_emit_args(std::move(event), payload);
  if (!args) return fail(std::move(args.error()));
  return emit_args(*args, filter);
}

Result<> Listeners::emit_args(const EmitArgs& args, const ListenerFilter& filter) {
  if (auto pages = emit_to_pages(args, filter); !pages) return pages;
  submit(PendingEmit{args, filter});
  return {};
}

Result<> Listeners::emit_to_pages(const EmitArgs& args, const ListenerFilter& filter) {
  const std::vector<PageEndpoint> endpoints = endpoints_ ? endpoints_() : std::vector<PageEndpoint>{};
  // The scripts are built under the table's lock and evaluated after it is released: a web view
  // on the main thread evaluates inline, and its page may call back into the bus.
  std::vector<std::pair<const PageEndpoint*, std::string>> scripts;
  {
    std::lock_guard lock(page_mutex_);
    for (const auto& endpoint : endpoints) {
      const auto webview = page_.find(endpoint.label);
      if (webview == page_.end()) continue;
      const auto records = webview->second.events.find(args.event);
      if (records == webview->second.events.end()) continue;
      std::vector<EventId> ids;
      for (const auto& [id, record] : records->second)
        if (record.target.kind == EventTarget::Kind::Any || !filter || filter(record.target)) ids.push_back(id);
      scripts.emplace_back(&endpoint, event_delivery(args.event, args.payload, ids));
    }
  }
  for (auto& [endpoint, script] : scripts) {
    if (!endpoint->evaluate) continue;
    if (auto done = endpoint->evaluate(PageScript{std::move(script), args.serialized, scripts::kListenersFunctionName});
        !done)
      return done;
  }
  return {};
}

}  // namespace kestu
