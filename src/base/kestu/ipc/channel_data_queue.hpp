#pragma once
// Answers too large to be written into a script wait here until the page fetches them.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kestu/ipc/types.hpp"
#include "kestu/desktop/page.hpp"

namespace kestu {

// Managed application state, registered by the framework when the application is built.
//
// Every value belongs to the page it was parked for: one document of one web view. Data ids
// count up from 0, so any page could name another's; only the owner can take a value, and to
// every other page it does not exist (its fetch fails exactly as for an unknown id).
//
// The document number is read when a request arrives, and WebKit may hand over a new
// document's first requests before it reports the commit: such a request is counted for the
// document before. So a value is bound as well to the page token of the call that parked it
// (a random text the page's bridge makes when its document starts and keeps to itself), and
// only a call presenting that token takes it. A value parked without a token (by a native
// channel, or for a caller that sent none) goes to any call of its page.
//
// A value lives only as long as its page. Once a new document has committed in the web view,
// or the web view has gone, nobody can fetch it legitimately: the script that would have done
// so is dropped on the main thread, or runs in the next document, which must not be handed
// what was meant for the one before. So those values are dropped then, and a value parked
// later for such a page is not kept at all.
// Whom a channel parks its large values for: a page and, when the call that made the channel
// sent one, that call's page token. Made from a page alone for channels no call made.
struct ParkedOwner {
  // Implicit from a page, for channels that no call made.
  ParkedOwner(runtime::PageId page_id, std::string page_token = {}) : page(page_id), token(std::move(page_token)) {}
  runtime::PageId page;
  std::string token;
};

class ChannelDataIpcQueue {
 public:
  // Parks the body for page `owner`, and for the call with page token `token` when that is not
  // empty, under the next data id and returns that id.
  std::uint32_t park(ipc::InvokeResponseBody body, runtime::PageId owner, std::string token = {});
  // Removes and returns the body parked under the id for `owner` and `token`: every value is
  // handed out once.
  std::optional<ipc::InvokeResponseBody> take(std::uint32_t id, runtime::PageId owner, std::string_view token = {});
  // Document `page.document` has committed in web view `page.webview`: what was parked for its
  // earlier documents goes.
  void page_committed(runtime::PageId page);
  // The web view has gone, and everything parked for it.
  void forget_webview(runtime::WebviewId webview);
  // How many values wait to be fetched, over every page.
  [[nodiscard]] std::size_t size() const;

 private:
  struct Parked {
    runtime::PageId owner;
    std::string token;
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
