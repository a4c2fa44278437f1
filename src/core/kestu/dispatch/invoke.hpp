#pragma once
// One call while it is being dispatched: what the command reads (the message), how it answers
// (the resolver) and the access-table grants that let it run (for scope arguments).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/acl/model.hpp"
#include "kestu/manager/app_handle.hpp"
#include "kestu/plugin/state.hpp"
#include "kestu/error.hpp"
#include "kestu/ipc/command_args.hpp"
#include "kestu/ipc/headers.hpp"
#include "kestu/ipc/scheme.hpp"
#include "kestu/ipc/types.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/desktop/page.hpp"

namespace kestu {

struct InvokeMessage {
  AppHandle app;
  Webview webview;
  // For plugin calls the part after "|", otherwise the full name.
  std::string command;
  // The plugin a plugin call was routed to; absent for application commands.
  std::optional<std::string> plugin;
  ipc::InvokeBody payload;
  HttpHeaders headers;
  // The web view's document that made the call (DesktopWebviewDispatcher::page), read on the
  // main thread when the request came in: what the call leaves behind for its page (parked
  // values, listener records) belongs to that document, even when a new one has committed
  // before a worker gets to it.
  std::uint64_t page = 0;

  // The application's managed state, for commands that read it by type.
  [[nodiscard]] StateManager& state() const;
  // The calling document, as the web view's id and the page number read when the call came in.
  [[nodiscard]] runtime::PageId caller_page() const { return {webview.dispatcher().webview_id(), page}; }
  // The page token the call presented (see ChannelDataIpcQueue); empty when it sent none.
  [[nodiscard]] std::string_view page_token() const { return ipc::page_token(headers); }
  // The arguments of this call, read in place: the message must outlive the result.
  [[nodiscard]] ipc::CommandArgs args() const { return ipc::CommandArgs(command, payload, plugin); }
};

// Cheap to copy; every copy answers the same call, and only the first answer is delivered.
class InvokeResolver {
 public:
  // Made by dispatch for each call; the callbacks are the page's ids for its success and error.
  InvokeResolver(Webview webview, ipc::InvokeResponder responder, std::string command, ipc::CallbackFn success,
                 ipc::CallbackFn error);

  // A success is serialised once (a failure to serialise becomes an error with the
  // serialiser's message); an error is the JSON string of its text.
  Result<> respond(const Result<nlohmann::json>& result) const;
  // Success answers null; an error is the JSON string of its text.
  Result<> respond(const Result<void>& result) const;
  // An error answer carrying the value as JSON (a text becomes a JSON string).
  Result<> reject(nlohmann::json value) const;
  // An error answer whose value is the JSON string of the error's text.
  Result<> invoke_error(const Error& error) const;
  // Hands the answer to the responder, at most once over all copies. A later answer is not
  // delivered and fails with "resolver consumed": answering twice is a programming error.
  Result<> return_result(ipc::InvokeResponse response) const;
  // Whether some copy has answered already.
  [[nodiscard]] bool answered() const;

  // The web view that made the call and receives the answer.
  [[nodiscard]] const Webview& webview() const { return webview_; }
  // The full command name as the page sent it.
  [[nodiscard]] const std::string& command() const { return command_; }
  // The page's callback ids for this call's success and error answers.
  [[nodiscard]] ipc::CallbackFn success_callback() const { return success_; }
  [[nodiscard]] ipc::CallbackFn error_callback() const { return error_; }

 private:
  struct Slot {
    std::mutex mutex;
    ipc::InvokeResponder responder;
  };
  Webview webview_;
  std::shared_ptr<Slot> slot_;
  std::string command_;
  ipc::CallbackFn success_;
  ipc::CallbackFn error_;
};

inline constexpr std::string_view kResolverConsumed = "resolver consumed";

// The boundary every command handler runs behind, sync or async: an exception it throws is
// logged with its text and, unless the call was answered before the throw, answers the call
// with that text as its error. Returns what `run` returned, or true after a throw (the call
// was taken: it has its answer).
bool run_guarded(const InvokeResolver& resolver, const std::function<bool()>& run);

class Invoke {
 public:
  InvokeMessage message;
  InvokeResolver resolver;
  // The grants that allowed this call; absent when none matched or no check applied.
  std::optional<std::vector<ResolvedCommand>> access;
};

}  // namespace kestu
