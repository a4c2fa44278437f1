#pragma once
// Close requests that pages decide. When a page listens for a window's close requests, the
// close is held and the page's listeners are told; one of them answers, through the window
// command set's internal command, whether it prevented the close. The answer names the
// listener id it was called with and comes with the page that sent it: only a listener the
// request was delivered to, answering from the web view that registered it, counts, so no other
// page can close a window (and no page gains the right to destroy one). The first answer
// decides the request: prevented, the window stays and the hold is gone, so that nothing can
// turn the veto into a close later; not prevented, the window goes. Answers carry no request of
// their own (the event's payload is null), so they are counted: a listener's answer decides
// only once it has answered every earlier request it was told of, and a late answer to an
// earlier close never decides the one held now.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestu/event/scripts.hpp"
#include "kestu/desktop/page.hpp"

namespace kestu {

// A page listener a close request is delivered to: its id and the page that registered it.
struct HeldListener {
  EventId id = 0;
  runtime::PageId page;
  friend bool operator==(const HeldListener&, const HeldListener&) = default;
};

class CloseRequests {
 public:
  // A close of `window_label` is held for these listeners (replacing an older request of that
  // window, whose answers no longer count).
  void hold(const std::string& window_label, std::vector<HeldListener> listeners);
  // The answer of listener `listener_id`, sent by page `sender`; the window to destroy when
  // that answer lets it go. An answer that no held close waits for changes nothing.
  [[nodiscard]] std::optional<std::string> answer(runtime::PageId sender, EventId listener_id, bool prevented);
  // The window has gone: nothing waits for its answers any more.
  void forget(const std::string& window_label);
  // Whether a close of the window waits for an answer.
  [[nodiscard]] bool holds(const std::string& window_label) const;

 private:
  mutable std::mutex mutex_;
  // window label -> the listeners its held close waits for
  std::map<std::string, std::vector<HeldListener>> held_;
  // The answers a listener owes, one for each request it was told of, and where it listens.
  struct Owed {
    std::string window;
    runtime::WebviewId webview = 0;
    unsigned answers = 0;
  };
  std::map<EventId, Owed> owed_;
};

}  // namespace kestu
