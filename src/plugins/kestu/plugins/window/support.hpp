#pragma once
// What the window command files share: choosing the addressed window, and the three shapes
// most commands take (a query answered from the main thread, a setter with a `value`, an
// action without one). Every command runs as a task, so a query may wait for the main thread.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kestu/plugins/window/codec.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/desktop/messages.hpp"

namespace kestu::commands::window_commands {

using Label = std::optional<std::string>;

// The window named by `label`; absent, null or "" is the calling web view's own window.
[[nodiscard]] Result<Window> addressed_window(const InvokeMessage& m, const Label& label);

// An answer whose key order is part of what the page sees.
[[nodiscard]] Result<ipc::InvokeResponseBody> ordered_answer(const nlohmann::ordered_json& value);

// The window's answer to `Request`, waited for on the worker the command runs on.
template <class Request, class... Args>
[[nodiscard]] Result<runtime::AnswerOf<Request>> ask(const Window& window, Args&&... args) {
  return from_runtime(window.dispatcher().template get<Request>(std::forward<Args>(args)...));
}

// Sends `Request` to the addressed window and answers with `encode` of its reply.
template <class Request, class Encode>
Command query(std::string name, Encode encode) {
  return command(std::move(name))
      .arg<Label>("label")
      .async([encode](const InvokeMessage& m, Label label) -> Result<ipc::InvokeResponseBody> {
        auto window = addressed_window(m, label);
        if (!window) return std::unexpected(window.error());
        auto answer = ask<Request>(*window);
        if (!answer) return std::unexpected(answer.error());
        return ordered_answer(encode(*answer));
      });
}

// The same, answering the reply as it converts to JSON.
template <class Request>
Command query(std::string name) {
  return query<Request>(std::move(name), [](const auto& answer) { return nlohmann::ordered_json(answer); });
}

// Posts the request `make(value)` makes to the addressed window, without waiting for it.
template <class T, class Make>
Command setter(std::string name, Make make) {
  return command(std::move(name))
      .arg<Label>("label")
      .template arg<T>("value")
      .async([make](const InvokeMessage& m, Label label, T value) -> Result<> {
        auto window = addressed_window(m, label);
        if (!window) return std::unexpected(window.error());
        return from_runtime(window->dispatcher().set(make(std::move(value))));
      });
}

// Posts a request that carries nothing.
template <class Request>
Command action(std::string name) {
  return command(std::move(name)).arg<Label>("label").async([](const InvokeMessage& m, Label label) -> Result<> {
    auto window = addressed_window(m, label);
    if (!window) return std::unexpected(window.error());
    return from_runtime(window->dispatcher().set(Request{}));
  });
}

// The commands that read a window's state, and those that change it.
void add_queries(CommandSet& set);
void add_setters(CommandSet& set);
// Creation, close and destroy, the maximize toggles, icon, launcher entry and dragging.
void add_actions(CommandSet& set);

}  // namespace kestu::commands::window_commands
