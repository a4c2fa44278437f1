#pragma once
// How a command reads its arguments out of a call's payload: one line per argument, by key,
// decoded straight from the member without copying the rest of the payload.
//
//   CommandArgs args("set_title", message.payload, "window");
//   auto label = args.get<std::string>("windowLabel");
//   if (!label) return resolver.invoke_error(label.error());
//   auto x = args.get<std::optional<int>>("x");
//
// or, for all arguments at once, stopping at the first failure in declaration order:
//   auto decoded = args.get_all<std::string, std::optional<int>>("windowLabel", "x");
// or straight into the function that does the work:
//   Result<void> done = args.apply<std::string, std::optional<int>>(set_x, "windowLabel", "x");
#include <concepts>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "kestu/error.hpp"
#include "kestu/ipc/json_decode.hpp"
#include "kestu/ipc/source_text.hpp"
#include "kestu/ipc/types.hpp"

namespace kestu::ipc {

// One argument of one command, as it is looked up in the payload.
struct CommandItem {
  // The plugin name for plugin commands, absent for application commands.
  std::optional<std::string_view> plugin;
  std::string_view name;
  std::string_view key;
  const InvokeBody& payload;

  // The member under `key` (never null), or the reason there is none.
  [[nodiscard]] std::expected<const nlohmann::json*, std::string> deserialize_json() const;
  // For an optional argument: absent and JSON null are both nullptr; bytes are still refused.
  [[nodiscard]] std::expected<const nlohmann::json*, std::string> deserialize_optional_json() const;
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};
}  // namespace detail

// A type read from the text of its argument when the call arrived as text, because the parsed
// value has lost something its errors depend on (a repeated key, the order of the members):
//   std::expected<MyType, std::string> decode_text(std::string_view, kestu::ipc::DecodeTag<MyType>);
// A native caller's value, which has no text, is decoded from the value as usual.
template <class T>
concept DecodedFromText = requires(std::string_view text) {
  { decode_text(text, DecodeTag<T>{}) } -> std::same_as<Decoded<T>>;
};

class CommandArgs {
 public:
  // `command` is the command's own name (for a plugin command, the part after "|"). The
  // command text and the payload must outlive this object.
  CommandArgs(std::string_view command, const InvokeBody& payload, std::optional<std::string_view> plugin = {})
      : command_(command), plugin_(plugin), payload_(payload) {}
  // The arguments are read in place, so a temporary payload would be gone before they are.
  CommandArgs(std::string_view, const InvokeBody&&, std::optional<std::string_view> = {}) = delete;

  // The look-up of one argument, for decoders that need more than get<T> gives.
  [[nodiscard]] CommandItem item(std::string_view key) const { return CommandItem{plugin_, command_, key, payload_}; }

  // The argument under `key` as a T. An optional T is empty when the member is absent or null.
  // Failures are Error::invalid_args with the reason after the colon.
  template <class T>
  [[nodiscard]] Result<T> get(std::string_view key) const {
    const CommandItem arg = item(key);
    if constexpr (detail::IsOptional<T>::value) {
      auto json = arg.deserialize_optional_json();
      if (!json) return invalid(key, std::move(json.error()));
      if (*json == nullptr) return T{};
      return decode_or_fail<T>(key, **json);
    } else {
      auto json = arg.deserialize_json();
      if (!json) return invalid(key, std::move(json.error()));
      if constexpr (DecodedFromText<T>) {
        if (auto text = argument_text(payload_, key)) {
          auto decoded = decode_text(*text, DecodeTag<T>{});
          if (!decoded) return invalid(key, std::move(decoded.error()));
          return std::move(*decoded);
        }
      }
      return decode_or_fail<T>(key, **json);
    }
  }

  template <class... Ts, class... Keys>
    requires(sizeof...(Ts) == sizeof...(Keys))
  // One key per type; the first failure in declaration order is the answer.
  [[nodiscard]] Result<std::tuple<Ts...>> get_all(Keys... keys) const {
    std::optional<Error> first_error;
    // Braced initialisation evaluates the arguments left to right, so the first failing
    // argument in declaration order is the one reported.
    auto results = std::tuple<Result<Ts>...>{get<Ts>(std::string_view(keys))...};
    std::apply([&](const auto&... r) { ((!first_error && !r ? (void)(first_error = r.error()) : (void)0), ...); },
               results);
    if (first_error) return fail(std::move(*first_error));
    return std::apply([](auto&&... r) { return std::tuple<Ts...>(std::move(*r)...); }, std::move(results));
  }

  // Decodes the arguments and calls `f` with them; a command whose body returns a Result
  // gives that Result back unchanged, any other return value is wrapped in one.
  //   args.apply<std::string, std::optional<int>>(set_x, "windowLabel", "x");
  template <class... Ts, class F, class... Keys>
    requires(sizeof...(Ts) == sizeof...(Keys) && std::is_invocable_v<F, Ts...>)
  auto apply(F&& f, Keys... keys) const {
    using R = std::invoke_result_t<F, Ts...>;
    using Out = std::conditional_t<detail::IsResult<R>::value, R, Result<R>>;
    auto decoded = get_all<Ts...>(keys...);
    if (!decoded) return Out(std::unexpected(std::move(decoded.error())));
    if constexpr (std::is_void_v<R>) {
      std::apply(std::forward<F>(f), std::move(*decoded));
      return Out();
    } else {
      return Out(std::apply(std::forward<F>(f), std::move(*decoded)));
    }
  }

  // The command's own name and the payload, as given to the constructor.
  [[nodiscard]] std::string_view command() const { return command_; }
  [[nodiscard]] const InvokeBody& payload() const { return payload_; }

 private:
  [[nodiscard]] std::unexpected<Error> invalid(std::string_view key, std::string reason) const {
    return fail(Error::invalid_args(std::string(command_), std::string(key), std::move(reason)));
  }
  template <class T>
  [[nodiscard]] Result<T> decode_or_fail(std::string_view key, const nlohmann::json& value) const {
    auto decoded = decode<T>(value);
    if (!decoded) return invalid(key, std::move(decoded.error()));
    return std::move(*decoded);
  }

  std::string_view command_;
  std::optional<std::string_view> plugin_;
  const InvokeBody& payload_;
};

}  // namespace kestu::ipc
