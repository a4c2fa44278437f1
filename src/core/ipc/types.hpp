#pragma once
// The records one call and its answer travel in, on both IPC paths.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "core/ipc/headers.hpp"
#include "util/url.hpp"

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
  InvokeBody() : value_(nlohmann::json::object()) {}
  InvokeBody(nlohmann::json json) : value_(std::move(json)) {}  // NOLINT(google-explicit-constructor)
  InvokeBody(Bytes bytes) : value_(std::move(bytes)) {}         // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool is_json() const { return std::holds_alternative<nlohmann::json>(value_); }
  [[nodiscard]] bool is_raw() const { return !is_json(); }
  // Only for a JSON body.
  [[nodiscard]] const nlohmann::json& json() const { return std::get<nlohmann::json>(value_); }
  // Only for a raw body.
  [[nodiscard]] const Bytes& bytes() const { return std::get<Bytes>(value_); }
  // For the last user of an answer: large byte answers are handed on, not copied.
  [[nodiscard]] Bytes take_bytes() && { return std::move(std::get<Bytes>(value_)); }

  friend bool operator==(const InvokeBody&, const InvokeBody&) = default;

 private:
  std::variant<nlohmann::json, Bytes> value_;
};

// A success value: JSON text that is already serialised, or raw bytes.
class InvokeResponseBody {
 public:
  static InvokeResponseBody json(std::string text) { return InvokeResponseBody(Json{std::move(text)}); }
  static InvokeResponseBody raw(Bytes bytes) { return InvokeResponseBody(std::move(bytes)); }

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
    friend bool operator==(const Json&, const Json&) = default;
  };
  explicit InvokeResponseBody(std::variant<Json, Bytes> v) : value_(std::move(v)) {}
  std::variant<Json, Bytes> value_;
};

// What a command produced: a success body, or an error value shown to the page as JSON.
class InvokeResponse {
 public:
  static InvokeResponse ok(InvokeResponseBody body) { return InvokeResponse(std::move(body)); }
  static InvokeResponse err(nlohmann::json error) { return InvokeResponse(std::move(error)); }
  // Pages see an error object as the JSON string of its text.
  static InvokeResponse from_error(const Error& error) { return err(nlohmann::json(error.message())); }

  [[nodiscard]] bool is_ok() const { return std::holds_alternative<InvokeResponseBody>(value_); }
  // Only for a success.
  [[nodiscard]] const InvokeResponseBody& body() const { return std::get<InvokeResponseBody>(value_); }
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
