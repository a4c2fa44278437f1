#include "kestu/dispatch/invoke.hpp"

#include "kestu/util/task/boundary.hpp"

#include <fmt/format.h>

#include "kestu/manager/app_manager.hpp"
#include "kestu/ipc/response.hpp"
#include "kestu/util/log.hpp"

namespace kestu {

StateManager& InvokeMessage::state() const { return app.manager().state; }

InvokeResolver::InvokeResolver(Webview webview, ipc::InvokeResponder responder, std::string command,
                               ipc::CallbackFn success, ipc::CallbackFn error)
    : webview_(std::move(webview)),
      slot_(std::make_shared<Slot>()),
      command_(std::move(command)),
      success_(success),
      error_(error) {
  slot_->responder = std::move(responder);
}

Result<> InvokeResolver::respond(const Result<nlohmann::json>& result) const {
  return return_result(ipc::respond(result));
}

Result<> InvokeResolver::respond(const Result<void>& result) const { return return_result(ipc::respond(result)); }

Result<> InvokeResolver::reject(nlohmann::json value) const {
  return return_result(ipc::InvokeResponse::err(std::move(value)));
}

Result<> InvokeResolver::invoke_error(const Error& error) const {
  return return_result(ipc::InvokeResponse::from_error(error));
}

Result<> InvokeResolver::return_result(ipc::InvokeResponse response) const {
  ipc::InvokeResponder responder;
  {
    // Taking the responder out under the lock is what keeps two copies from both delivering;
    // it is called outside the lock because it may evaluate a script or finish a request.
    std::lock_guard lock(slot_->mutex);
    responder = std::move(slot_->responder);
    slot_->responder = ipc::InvokeResponder{};
  }
  if (!responder) {
    util::log_error(fmt::format("command {} answered twice: {}", command_, kResolverConsumed));
    return fail(Error::other(std::string(kResolverConsumed)));
  }
  responder(std::move(response));
  return {};
}

bool InvokeResolver::answered() const {
  std::lock_guard lock(slot_->mutex);
  return !slot_->responder;
}

bool run_guarded(const InvokeResolver& resolver, const std::function<bool()>& run) {
  bool handled = true;
  util::guarded_named([&] { return fmt::format("command {}", resolver.command()); }, [&] { handled = run(); },
                [&](std::string_view what) {
                  // A handler that answered and then threw has said what it had to say.
                  if (!resolver.answered()) (void)resolver.reject(std::string(what));
                });
  return handled;
}

}  // namespace kestu
