#pragma once
// Turning what a command returned into the InvokeResponse its page receives.
#include <nlohmann/json.hpp>

#include "kestu/error.hpp"
#include "kestu/ipc/types.hpp"

namespace kestu::ipc {

// The value serialised once, into the text the transport sends unchanged; a value that
// cannot be serialised becomes an error carrying the serialiser's message.
[[nodiscard]] InvokeResponse respond_json(const nlohmann::json& value);

// A success as above (a unit success is JSON null); an error as the JSON string of its text.
[[nodiscard]] InvokeResponse respond(const Result<nlohmann::json>& result);
[[nodiscard]] InvokeResponse respond(const Result<void>& result);

}  // namespace kestu::ipc
