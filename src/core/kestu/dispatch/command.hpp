#pragma once
// Declaring commands with typed arguments, read by key from the call's payload:
//
//   CommandSet commands;
//   commands.add(command("greet").arg<std::string>("name").sync([](std::string name) -> Result<std::string> {
//     return "Hello, " + name;
//   }));
//   commands.add(command("set_title").arg<std::string>("label").state<Windows>("windows").async(
//       [](const InvokeMessage& message, std::string label, State<Windows> windows) -> Result<void> {...}));
//   bool taken = commands.handle(invoke);
//
// Arguments are decoded in declaration order and the first failure is the answer. A command
// function may take the call's `const InvokeMessage&` before its arguments. It returns void,
// a value convertible to JSON, ipc::Bytes, an ipc::InvokeResponseBody or ipc::InvokeResponse,
// or a Result of one of these. `sync` runs it inside the handler; `async` decodes the
// arguments first and then runs it as a task on the worker pool (util::workers()).
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/plugin/state.hpp"
#include "kestu/channel/channel.hpp"
#include "kestu/dispatch/invoke.hpp"
#include "kestu/util/task/workers.hpp"

namespace kestu {

// A named handler, as CommandDecl::sync and ::async make it for a CommandSet.
struct Command {
  std::string name;
  std::function<void(Invoke&)> run;
};

namespace command_detail {

template <class T>
using Reader = std::function<Result<T>(const InvokeMessage&)>;

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

template <class T>
void answer_value(const InvokeResolver& resolver, T&& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, ipc::InvokeResponse>) {
    (void)resolver.return_result(std::forward<T>(value));
  } else if constexpr (std::is_same_v<V, ipc::InvokeResponseBody>) {
    (void)resolver.return_result(ipc::InvokeResponse::ok(std::forward<T>(value)));
  } else if constexpr (std::is_same_v<V, ipc::Bytes>) {
    (void)resolver.return_result(ipc::InvokeResponse::ok(ipc::InvokeResponseBody::raw(std::forward<T>(value))));
  } else if constexpr (std::is_same_v<V, nlohmann::ordered_json>) {
    auto body = ipc::InvokeResponseBody::serialize(value);
    (void)resolver.return_result(body ? ipc::InvokeResponse::ok(std::move(*body))
                                      : ipc::InvokeResponse::err(nlohmann::json(std::move(body.error()))));
  } else {
    (void)resolver.respond(Result<nlohmann::json>(nlohmann::json(std::forward<T>(value))));
  }
}

template <class R>
void answer(const InvokeResolver& resolver, R&& result) {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<V, Result<void>>) {
    (void)resolver.respond(result);
  } else if constexpr (IsResult<V>::value) {
    if (!result) {
      (void)resolver.invoke_error(result.error());
    } else {
      answer_value(resolver, std::move(*result));
    }
  } else {
    answer_value(resolver, std::forward<R>(result));
  }
}

// Calls `f` with the message first when it asks for it, and answers with what it returns.
template <class F, class... Ts>
void run_and_answer(F& f, const InvokeMessage& message, const InvokeResolver& resolver, std::tuple<Ts...>&& args) {
  auto call = [&](auto&&... a) {
    if constexpr (std::is_invocable_v<F&, const InvokeMessage&, Ts...>) {
      return f(message, std::forward<decltype(a)>(a)...);
    } else {
      return f(std::forward<decltype(a)>(a)...);
    }
  };
  using R = decltype(std::apply(call, std::move(args)));
  if constexpr (std::is_void_v<R>) {
    std::apply(call, std::move(args));
    (void)resolver.respond(Result<void>{});
  } else {
    answer(resolver, std::apply(call, std::move(args)));
  }
}

}  // namespace command_detail

template <class... Ts>
class CommandDecl {
 public:
  // Start from command(name); each arg/state/channel call answers a declaration with one more argument.
  explicit CommandDecl(std::string name, std::tuple<command_detail::Reader<Ts>...> readers = {})
      : name_(std::move(name)), readers_(std::move(readers)) {}

  // A value decoded from the payload member `key`; an optional T may be absent or null.
  template <class T>
  CommandDecl<Ts..., T> arg(std::string key) && {
    return with<T>([key = std::move(key)](const InvokeMessage& m) { return m.args().template get<T>(key); });
  }
  // The managed state of a type; `field` names it in the error when it is not managed.
  template <class T>
  CommandDecl<Ts..., State<T>> state(std::string field) && {
    return with<State<T>>([field = std::move(field)](const InvokeMessage& m) -> Result<State<T>> {
      auto value = m.state().template try_get<T>();
      if (!value) {
        return fail(Error::other(fmt::format(
            "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command",
            field, m.command)));
      }
      return State<T>(std::move(value));
    });
  }
  // The calling page's channel named by the payload member `key` ("__CHANNEL__:<id>").
  CommandDecl<Ts..., Channel> channel(std::string key) && {
    return with<Channel>([key = std::move(key)](const InvokeMessage& m) {
      return channel_argument(m.app.manager(), m.webview, m.page, m.page_token(), m.args(), key);
    });
  }

  // Runs `f` on the thread that dispatched the call (the main thread for page calls).
  template <class F>
  Command sync(F f) && {
    return {name_, [self = std::move(*this), f = std::move(f)](Invoke& invoke) mutable {
              auto args = self.read_all(invoke.message);
              if (!args) return (void)invoke.resolver.invoke_error(args.error());
              command_detail::run_and_answer(f, invoke.message, invoke.resolver, std::move(*args));
            }};
  }

  // Decodes the arguments on the dispatching thread, then runs `f` as a worker task behind run_guarded.
  template <class F>
  Command async(F f) && {
    auto shared = std::make_shared<F>(std::move(f));
    return {name_, [self = std::move(*this), shared](Invoke& invoke) {
              auto args = self.read_all(invoke.message);
              if (!args) return (void)invoke.resolver.invoke_error(args.error());
              // A runtime that has shut down drops the task, and with it the answer.
              (void)util::workers().spawn(
                  [shared, message = std::move(invoke.message), resolver = invoke.resolver,
                   args = std::make_shared<std::tuple<Ts...>>(std::move(*args))]() mutable {
                    (void)run_guarded(resolver, [&] {
                      command_detail::run_and_answer(*shared, message, resolver, std::move(*args));
                      return true;
                    });
                  });
            }};
  }

 private:
  template <class... Us>
  friend class CommandDecl;

  template <class T>
  CommandDecl<Ts..., T> with(command_detail::Reader<T> reader) {
    return CommandDecl<Ts..., T>(std::move(name_), std::tuple_cat(std::move(readers_), std::tuple(std::move(reader))));
  }

  // Stops at the first failing argument, so nothing after it is built (a channel that is
  // built and dropped would end the page's channel).
  template <std::size_t I = 0, class... Done>
  Result<std::tuple<Ts...>> read_all(const InvokeMessage& message, std::tuple<Done...> done = {}) const {
    if constexpr (I == sizeof...(Ts)) {
      return done;
    } else {
      auto value = std::get<I>(readers_)(message);
      if (!value) return fail(std::move(value.error()));
      return read_all<I + 1>(message, std::tuple_cat(std::move(done), std::tuple(std::move(*value))));
    }
  }

  std::string name_;
  std::tuple<command_detail::Reader<Ts>...> readers_;
};

// The start of a declaration: a command of that name with no arguments yet.
inline CommandDecl<> command(std::string name) { return CommandDecl<>(std::move(name)); }

// The commands of one handler, by name.
class CommandSet {
 public:
  // A command of a name already in the set replaces the earlier one.
  CommandSet& add(Command command) {
    commands_.insert_or_assign(std::move(command.name), std::move(command.run));
    return *this;
  }
  // Runs the command of that name; false, and the call dropped, for any other name.
  bool handle(Invoke& invoke) const {
    auto it = commands_.find(invoke.message.command);
    if (it == commands_.end()) return false;
    it->second(invoke);
    return true;
  }
  // Whether a command of that name was added.
  [[nodiscard]] bool contains(std::string_view name) const { return commands_.contains(name); }
  // A handler for the builder or a plugin; the set is shared, not copied, by its copies.
  [[nodiscard]] std::function<bool(Invoke&)> handler() && {
    auto self = std::make_shared<CommandSet>(std::move(*this));
    return [self](Invoke& invoke) { return self->handle(invoke); };
  }

 private:
  std::map<std::string, std::function<void(Invoke&)>, std::less<>> commands_;
};

}  // namespace kestu
