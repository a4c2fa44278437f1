#pragma once
// The records one call and its answer travel in, on both IPC paths.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/error.hpp"
#include "kestu/ipc/headers.hpp"
#include "kestu/util/url.hpp"

namespace kestu::ipc {

using Bytes = std::vector<std::uint8_t>;

// The id of a page callback. The page draws it at random; this side only writes it back.
struct CallbackFn {
  std::uint32_t id = 0;
  friend bool operator==(CallbackFn, CallbackFn) = default;
};

// The arguments of a call: a JSON value (normally an object keyed by argument name) or raw bytes.
class InvokeBody {
 public:
  // An empty object, as a call without arguments sends.
  InvokeBody() : value_(nlohmann::json::object()) {}
  // Implicit from JSON or bytes, so a native caller writes the arguments directly.
  InvokeBody(nlohmann::json json) : value_(std::move(json)) {}  // NOLINT(google-explicit-constructor)
  InvokeBody(Bytes bytes) : value_(std::move(bytes)) {}         // NOLINT(google-explicit-constructor)

  // A body is either JSON or raw bytes, never both.
  [[nodiscard]] bool is_json() const { return std::holds_alternative<nlohmann::json>(value_); }
  [[nodiscard]] bool is_raw() const { return !is_json(); }
  // Only for a JSON body.
  [[nodiscard]] const nlohmann::json& json() const { return std::get<nlohmann::json>(value_); }
  // Only for a raw body.
  [[nodiscard]] const Bytes& bytes() const { return std::get<Bytes>(value_); }
  // For the last user of an answer: large byte answers are handed on, not copied.
  [[nodiscard]] Bytes take_bytes() && { return std::move(std::get<Bytes>(value_)); }

  // The text a JSON body was read from, for the few arguments that must be judged as the page
  // wrote them (a key given twice, the order of the members), which the parsed value forgets.
  // The request's own bytes are kept, not copied; absent for a value built natively.
  struct Source {
    std::shared_ptr<const Bytes> text;
    // The text is a whole postMessage message, whose `payload` member is this body.
    bool in_message = false;
  };
  // The body with the text it was read from attached.
  [[nodiscard]] InvokeBody with_source(Source source) && {
    source_ = std::move(source);
    return std::move(*this);
  }
  // Empty text for a body built natively.
  [[nodiscard]] const Source& source() const { return source_; }

  // The same arguments are equal however they arrived.
  friend bool operator==(const InvokeBody& a, const InvokeBody& b) { return a.value_ == b.value_; }

 private:
  std::variant<nlohmann::json, Bytes> value_;
  Source source_;
};

// A success value: JSON text that is already serialised, or raw bytes.
class InvokeResponseBody {
 public:
  // Text handed over ready-made: sent as it is, trusted to be JSON.
  static InvokeResponseBody json(std::string text) { return InvokeResponseBody(Json{std::move(text), false}); }
  // The value serialised here, so its text is known to be JSON. The error is the serialiser's
  // own message (text that is not UTF-8, for instance).
  // An ordered object keeps its members in insertion order, for answers whose key order is
  // part of what pages see.
  template <class J>
    requires(std::is_same_v<J, nlohmann::json> || std::is_same_v<J, nlohmann::ordered_json>)
  static std::expected<InvokeResponseBody, std::string> serialize(const J& value) {
    try {
      return InvokeResponseBody(Json{value.dump(), true});
    } catch (const nlohmann::json::exception& e) {
      return std::unexpected(std::string(e.what()));
    }
  }
  // Bytes, sent as they are rather than as JSON text.
  static InvokeResponseBody raw(Bytes bytes) { return InvokeResponseBody(std::move(bytes)); }

  // Whether the body, written into a script as a literal, can never make that script fail to
  // parse: bytes (written as numbers) and text this side serialised, but not text handed over
  // ready-made, which nothing has checked.
  [[nodiscard]] bool is_script_safe() const {
    const auto* json = std::get_if<Json>(&value_);
    return json == nullptr || json->serialized;
  }

  // JSON text or raw bytes, never both.
  [[nodiscard]] bool is_json() const { return std::holds_alternative<Json>(value_); }
  [[nodiscard]] bool is_raw() const { return !is_json(); }
  // Only for a JSON body.
  [[nodiscard]] const std::string& json_text() const { return std::get<Json>(value_).text; }
  // Only for a raw body.
  [[nodiscard]] const Bytes& bytes() const { return std::get<Bytes>(value_); }
  // For the last user of an answer: large byte answers are handed on, not copied.
  [[nodiscard]] Bytes take_bytes() && { return std::move(std::get<Bytes>(value_)); }

  friend bool operator==(const InvokeResponseBody&, const InvokeResponseBody&) = default;

 private:
  struct Json {
    std::string text;
    bool serialized;
    // Equal texts are equal values, whoever wrote them.
    friend bool operator==(const Json& a, const Json& b) { return a.text == b.text; }
  };
  explicit InvokeResponseBody(std::variant<Json, Bytes> v) : value_(std::move(v)) {}
  std::variant<Json, Bytes> value_;
};

// What a command produced: a success body, or an error value shown to the page as JSON.
class InvokeResponse {
 public:
  // A success, or an error whose JSON value the page receives as the rejection.
  static InvokeResponse ok(InvokeResponseBody body) { return InvokeResponse(std::move(body)); }
  static InvokeResponse err(nlohmann::json error) { return InvokeResponse(std::move(error)); }
  // Pages see an error object as the JSON string of its text.
  static InvokeResponse from_error(const Error& error) { return err(nlohmann::json(error.message())); }

  // Whether body() or error() holds the value.
  [[nodiscard]] bool is_ok() const { return std::holds_alternative<InvokeResponseBody>(value_); }
  // Only for a success.
  [[nodiscard]] const InvokeResponseBody& body() const { return std::get<InvokeResponseBody>(value_); }
  // Only for a success; moves the body out for its last user.
  [[nodiscard]] InvokeResponseBody take_body() && { return std::move(std::get<InvokeResponseBody>(value_)); }
  // Only for an error.
  [[nodiscard]] const nlohmann::json& error() const { return std::get<nlohmann::json>(value_); }

 private:
  explicit InvokeResponse(std::variant<InvokeResponseBody, nlohmann::json> v) : value_(std::move(v)) {}
  std::variant<InvokeResponseBody, nlohmann::json> value_;
};

// One call from a page, as either IPC path delivers it.
struct InvokeRequest {
  std::string cmd;
  CallbackFn callback;
  CallbackFn error;
  // The scheme path: the request's Origin header; the postMessage path: the web view's address.
  util::Url url;
  InvokeBody body;
  // The scheme path: every request header; the postMessage path: the headers of the options.
  HttpHeaders headers;
  std::string invoke_key;
};

}  // namespace kestu::ipc
