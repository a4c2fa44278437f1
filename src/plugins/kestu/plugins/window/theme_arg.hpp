#pragma once
// `Theme` as a command argument: any string, "dark" in any case being dark and every other
// string light, as the window configuration reads it.
#include <nlohmann/json.hpp>

#include "kestu/ipc/json_decode.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

[[nodiscard]] ipc::Decoded<Theme> decode_json(const nlohmann::json& value, ipc::DecodeTag<Theme>);

}  // namespace kestu::runtime
