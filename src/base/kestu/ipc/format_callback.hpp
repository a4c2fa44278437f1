#pragma once
// The scripts evaluated in a page to hand a value to one of its callbacks.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestu/error.hpp"
#include "kestu/ipc/types.hpp"

namespace kestu::ipc {

// JSON texts longer than this (objects and arrays only) are handed to JSON.parse as a quoted
// string instead of being written as a literal: the engine parses JSON much faster than script.
inline constexpr std::size_t kMaxJsonLiteralLength = 10240;
// The wrapped form is used only while it stays below the engine's longest string.
inline constexpr std::size_t kMaxJsonParseArgumentLength = (std::size_t{1} << 30) - 2;

// "window.__KESTU_INTERNALS__.runCallback(<id>, <expression>)".
[[nodiscard]] std::string format_raw_js(CallbackFn callback, std::string_view expression);
// The callback script for a ready JSON text (valid JSON, never empty).
[[nodiscard]] std::string format_raw(CallbackFn callback, std::string_view json_text);
// The text as a JSON string, for the callback.
[[nodiscard]] Result<std::string> format(CallbackFn callback, std::string_view text);
// The value serialised as JSON, for the callback; fails when the value cannot be serialised
// (a string that is not UTF-8).
[[nodiscard]] Result<std::string> format_json(CallbackFn callback, const nlohmann::json& value);

// A success value goes to the success callback, an error value to the error callback. A unit
// success is JSON null.
[[nodiscard]] Result<std::string> format_result(const std::expected<nlohmann::json, nlohmann::json>& result,
                                                CallbackFn success, CallbackFn error);
// The same for a success that is already serialised JSON text.
[[nodiscard]] Result<std::string> format_result_raw(const std::expected<std::string, nlohmann::json>& result,
                                                    CallbackFn success, CallbackFn error);

// Serialises a value the way every answer is serialised; invalid UTF-8 is a JSON error.
[[nodiscard]] Result<std::string> serialize_json(const nlohmann::json& value);

}  // namespace kestu::ipc
