#pragma once
// The value shapes of the window and web-view commands as pages send them, decoded into the
// runtime's records, and the records the queries answer with. Where the window configuration
// already reads a shape (sizes, positions, colours), the decoder here is that one with its
// result carried over, so a shape reads the same everywhere.
#include <nlohmann/json.hpp>

#include "core/ipc/json_decode.hpp"
#include "core/runtime/types.hpp"

namespace kestu::runtime {

// {"Logical": {"width", "height"}} or {"Physical": {...}}; the inner record also as [w, h].
[[nodiscard]] ipc::Decoded<Size> decode_size(const nlohmann::json& value);
// {"Logical": {"x", "y"}} or {"Physical": {...}}; the inner record also as [x, y].
[[nodiscard]] ipc::Decoded<Position> decode_position(const nlohmann::json& value);
// Hex text of 3, 6 or 8 digits, [r, g, b(, a)] or {"red", "green", "blue", "alpha"}.
[[nodiscard]] ipc::Decoded<Color> decode_color(const nlohmann::json& value);

// The command-argument hooks (see ipc/json_decode.hpp), one per shape, each the decoder above.
[[nodiscard]] ipc::Decoded<Size> decode_json(const nlohmann::json& value, ipc::DecodeTag<Size>);
[[nodiscard]] ipc::Decoded<Position> decode_json(const nlohmann::json& value, ipc::DecodeTag<Position>);
[[nodiscard]] ipc::Decoded<Color> decode_json(const nlohmann::json& value, ipc::DecodeTag<Color>);

// Results. Key order is part of the answer pages see, so these are ordered objects.
[[nodiscard]] nlohmann::ordered_json encode(const PhysicalSize<std::uint32_t>& size);
[[nodiscard]] nlohmann::ordered_json encode(const PhysicalPosition<std::int32_t>& position);

}  // namespace kestu::runtime
