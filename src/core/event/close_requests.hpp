#pragma once
// Close requests that pages decide. When a page listens for a window's close requests, the
// close is held and the page's listeners are told; each answers, by the listener id it was
// called with, whether it prevented the close. The first answer that did not prevent it lets
// the window go; one that prevented it keeps the window open and the hold in place (answers
// carry no request of their own, so a late one must not use up a newer request's hold). Only
// ids told of a real request count, so no page can close a window whose user did not ask.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/event/scripts.hpp"

namespace kestu {

// The event through which a page answers: payload {"id": listener id, "prevented": bool}.
inline constexpr std::string_view kCloseRequestAnswerEvent = "kestu://close-request-answer";

class CloseRequests {
 public:
  // A close of `window_label` is held for these page listeners (replacing older ones of that window).
  void hold(const std::string& window_label, const std::vector<EventId>& listener_ids);
  // The answer of one listener; the window to destroy when that answer lets it go. An id that
  // no held close waits for changes nothing.
  [[nodiscard]] std::optional<std::string> answer(EventId listener_id, bool prevented);
  // The window has gone: nothing waits for its answers any more.
  void forget(const std::string& window_label);

 private:
  std::mutex mutex_;
  std::map<EventId, std::string> waiting_;
};

}  // namespace kestu
