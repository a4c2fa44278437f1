/*
 * Turns a command's result into the answer for the page, with errors and serialisation failures
 * both sent as message text.
 */
#include "core/ipc/response.hpp"

#include "core/ipc/format_callback.hpp"

namespace kestu::ipc {

InvokeResponse respond_json(const nlohmann::json& value) {
  auto text = serialize_json(value);
  if (!text) return InvokeResponse::err(nlohmann::json(text.error().message()));
  return InvokeResponse::ok(InvokeResponseBody::json(std::move(*text)));
}

InvokeResponse respond(const Result<nlohmann::json>& result) {
  if (!result) return InvokeResponse::from_error(result.error());
  return respond_json(*result);
}

InvokeResponse respond(const Result<void>& result) {
  if (!result) return InvokeResponse::from_error(result.error());
  // Success without a value still needs a JSON body, so the page receives null.
  return InvokeResponse::ok(InvokeResponseBody::json("null"));
}

}  // namespace kestu::ipc
