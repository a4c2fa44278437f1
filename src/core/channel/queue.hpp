#pragma once
// Answers too large to be written into a script wait here until the page fetches them.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "core/ipc/types.hpp"
#include "core/runtime/page.hpp"

namespace kestu {

// Managed application state, registered by the framework when the application is built.
//
// Every value belongs to the page it was parked for: one document of one web view. Data ids
// count up from 0, so any page could name another's; only the owner can take a value, and to
// every other page it does not exist (its fetch fails exactly as for an unknown id).
//
// A value lives only as long as its page. Once a new document has committed in the web view,
// or the web view has gone, nobody can fetch it legitimately: the script that would have done
// so is dropped on the main thread, or runs in the next document, which must not be handed
// what was meant for the one before. So those values are dropped then, and a value parked
// later for such a page is not kept at all.
class ChannelDataIpcQueue {
 public:
  // Parks the body for page `owner` under the next data id and returns that id.
  std::uint32_t park(ipc::InvokeResponseBody body, runtime::PageId owner);
  // Removes and returns the body parked under the id for `owner`: every value is handed out once.
  std::optional<ipc::InvokeResponseBody> take(std::uint32_t id, runtime::PageId owner);
  // Document `page.document` has committed in web view `page.webview`: what was parked for its
  // earlier documents goes.
  void page_committed(runtime::PageId page);
  // The web view has gone, and everything parked for it.
  void forget_webview(runtime::WebviewId webview);
  [[nodiscard]] std::size_t size() const;

 private:
  struct Parked {
    runtime::PageId owner;
    ipc::InvokeResponseBody body;
  };
  void drop_before(runtime::WebviewId webview, std::uint64_t document);

  mutable std::mutex mutex_;
  std::map<std::uint32_t, Parked> parked_;
  // Per web view, the first document that may still park: the one committed last, or past
  // every document once the web view has gone. One small entry for each web view that ever
  // committed a document.
  std::map<runtime::WebviewId, std::uint64_t> first_live_;
};

// The process-wide data id counter: from 0, one step per parked value, wrapping at 2^32.
std::uint32_t next_channel_data_id();

}  // namespace kestu
