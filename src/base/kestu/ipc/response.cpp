/*
 * Wraps a command's result as a page answer: the result overloads turn a failure into an error
 * response first, and successful JSON goes through respond_json, where serialising can still fail.
 */
#include "kestu/ipc/response.hpp"

namespace kestu::ipc {

InvokeResponse respond_json(const nlohmann::json& value) {
  auto body = InvokeResponseBody::serialize(value);
  // The message is wrapped as a JSON string value, so err receives valid JSON whatever characters
  // it contains.
  if (!body) return InvokeResponse::err(nlohmann::json(std::move(body.error())));
  return InvokeResponse::ok(std::move(*body));
}

InvokeResponse respond(const Result<nlohmann::json>& result) {
  if (!result) return InvokeResponse::from_error(result.error());
  return respond_json(*result);
}

InvokeResponse respond(const Result<void>& result) {
  if (!result) return InvokeResponse::from_error(result.error());
  return InvokeResponse::ok(InvokeResponseBody::json("null"));
}

}  // namespace kestu::ipc
