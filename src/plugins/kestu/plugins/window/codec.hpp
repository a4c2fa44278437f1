#pragma once
// The value shapes of the window and web-view commands as pages send them, decoded into the
// runtime's records, and the records the queries answer with. Where the window configuration
// already reads a shape (sizes, positions, pixel units, colours, title-bar styles, effects), the
// decoder here is that one with its result carried over, so a shape reads the same everywhere.
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestu/config/window_config.hpp"
#include "kestu/config/window_options.hpp"
#include "kestu/ipc/json_decode.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

// {"Logical": {"width", "height"}} or {"Physical": {...}}; the inner record also as [w, h].
[[nodiscard]] ipc::Decoded<Size> decode_size(const nlohmann::json& value);
// {"Logical": {"x", "y"}} or {"Physical": {...}}; the inner record also as [x, y].
[[nodiscard]] ipc::Decoded<Position> decode_position(const nlohmann::json& value);
// {"Physical": integer} or {"Logical": number}.
[[nodiscard]] ipc::Decoded<PixelUnit> decode_pixel_unit(const nlohmann::json& value);
// {"type": "Critical"} or {"type": "Informational"}.
[[nodiscard]] ipc::Decoded<UserAttentionType> decode_user_attention(const nlohmann::json& value);
// "East", "North", ... "West", exactly so written.
[[nodiscard]] ipc::Decoded<ResizeDirection> decode_resize_direction(const nlohmann::json& value);
// Any string, compared lower-cased with the cursor names; an unknown name is the default cursor.
[[nodiscard]] ipc::Decoded<CursorIcon> decode_cursor_icon(const nlohmann::json& value);
// {"status": "none" | "normal" | "indeterminate" | "paused" | "error", "progress": percent}, both optional.
[[nodiscard]] ipc::Decoded<ProgressBarState> decode_progress_bar(const nlohmann::json& value);
// {"minWidth", "minHeight", "maxWidth", "maxHeight"}, each a pixel unit, null or absent.
[[nodiscard]] ipc::Decoded<WindowSizeConstraints> decode_size_constraints(const nlohmann::json& value);
// Hex text of 3, 6 or 8 digits, [r, g, b(, a)] or {"red", "green", "blue", "alpha"}.
[[nodiscard]] ipc::Decoded<Color> decode_color(const nlohmann::json& value);

// The command-argument hooks (see ipc/json_decode.hpp), one per shape, each the decoder above.
[[nodiscard]] ipc::Decoded<Size> decode_json(const nlohmann::json& value, ipc::DecodeTag<Size>);
[[nodiscard]] ipc::Decoded<Position> decode_json(const nlohmann::json& value, ipc::DecodeTag<Position>);
[[nodiscard]] ipc::Decoded<PixelUnit> decode_json(const nlohmann::json& value, ipc::DecodeTag<PixelUnit>);
[[nodiscard]] ipc::Decoded<UserAttentionType> decode_json(const nlohmann::json& value,
                                                          ipc::DecodeTag<UserAttentionType>);
[[nodiscard]] ipc::Decoded<ResizeDirection> decode_json(const nlohmann::json& value, ipc::DecodeTag<ResizeDirection>);
[[nodiscard]] ipc::Decoded<CursorIcon> decode_json(const nlohmann::json& value, ipc::DecodeTag<CursorIcon>);
[[nodiscard]] ipc::Decoded<ProgressBarState> decode_json(const nlohmann::json& value,
                                                         ipc::DecodeTag<ProgressBarState>);
[[nodiscard]] ipc::Decoded<WindowSizeConstraints> decode_json(const nlohmann::json& value,
                                                              ipc::DecodeTag<WindowSizeConstraints>);
[[nodiscard]] ipc::Decoded<Color> decode_json(const nlohmann::json& value, ipc::DecodeTag<Color>);

// Results. Key order is part of the answer pages see, so these are ordered objects.
[[nodiscard]] nlohmann::ordered_json encode(const PhysicalSize<std::uint32_t>& size);
[[nodiscard]] nlohmann::ordered_json encode(const PhysicalPosition<std::int32_t>& position);
[[nodiscard]] nlohmann::ordered_json encode(const PhysicalPosition<double>& position);
// name, size, position, workArea {position, size}, scaleFactor.
[[nodiscard]] nlohmann::ordered_json encode(const Monitor& monitor);
[[nodiscard]] nlohmann::ordered_json encode(const std::optional<Monitor>& monitor);
[[nodiscard]] nlohmann::ordered_json encode(const std::vector<Monitor>& monitors);

}  // namespace kestu::runtime

namespace kestu {

// The configuration's own shapes as command arguments.
[[nodiscard]] ipc::Decoded<TitleBarStyle> decode_json(const nlohmann::json& value, ipc::DecodeTag<TitleBarStyle>);
[[nodiscard]] ipc::Decoded<WindowEffectsConfig> decode_json(const nlohmann::json& value,
                                                            ipc::DecodeTag<WindowEffectsConfig>);
// The whole window configuration, with the configuration parser's own errors.
[[nodiscard]] ipc::Decoded<WindowConfig> decode_json(const nlohmann::json& value, ipc::DecodeTag<WindowConfig>);
// As the page wrote it, where the call came as text: a key given twice is a duplicate field
// and the first fault in the document is the one reported, as for the configuration's text.
[[nodiscard]] ipc::Decoded<WindowConfig> decode_text(std::string_view text, ipc::DecodeTag<WindowConfig>);

}  // namespace kestu
