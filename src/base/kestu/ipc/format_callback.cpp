/*
 * Builds the script text that passes a value to a page callback. Values are serialised first, then
 * written either as a script literal or as a quoted JSON.parse argument, and finally placed in the
 * runCallback call. Serialising is the one step that reports failure; ready-made JSON text goes in
 * unchecked.
 */
#include "kestu/ipc/format_callback.hpp"

#include <fmt/format.h>

namespace kestu::ipc {

namespace {

// Looks at the first byte alone, so a text with leading whitespace counts as neither and stays a
// literal.
bool is_object_or_array(std::string_view json_text) {
  return !json_text.empty() && (json_text.front() == '{' || json_text.front() == '[');
}

// The JSON text inside a single-quoted script literal. Line breaks are escaped too: they are
// legal whitespace in a JSON text handed over ready-made, but would end the literal.
std::string quote_for_json_parse(std::string_view json_text) {
  std::string out;
  // The wrapper takes 14 characters; the extra eighth leaves room for escapes, and more of them
  // just cost a reallocation.
  out.reserve(json_text.size() + json_text.size() / 8 + 16);
  out += "JSON.parse('";
  for (char c : json_text) {
    switch (c) {
      // Doubled so that the script literal gives JSON its own escape back: \" becomes \\", which
      // JSON.parse again sees as \".
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += "')";
  return out;
}

}  // namespace

std::string format_raw_js(CallbackFn callback, std::string_view expression) {
  return fmt::format("window.__KESTU_INTERNALS__.runCallback({}, {})", callback.id, expression);
}

std::string format_raw(CallbackFn callback, std::string_view json_text) {
  if (json_text.size() > kMaxJsonLiteralLength && is_object_or_array(json_text)) {
    std::string wrapped = quote_for_json_parse(json_text);
    // Measured after escaping, since escapes can push a text over the limit; the plain literal is
    // then the fallback.
    if (wrapped.size() < kMaxJsonParseArgumentLength) return format_raw_js(callback, wrapped);
  }
  return format_raw_js(callback, json_text);
}

Result<std::string> serialize_json(const nlohmann::json& value) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception& e) {
    return fail(ErrorKind::Json, e.what());
  }
}

Result<std::string> format_json(CallbackFn callback, const nlohmann::json& value) {
  auto text = serialize_json(value);
  if (!text) return fail(text.error());
  return format_raw(callback, *text);
}

Result<std::string> format(CallbackFn callback, std::string_view text) {
  // The text is wrapped as a JSON string and not parsed, so {"a":1} reaches the callback as a
  // string.
  return format_json(callback, nlohmann::json(std::string(text)));
}

Result<std::string> format_result(const std::expected<nlohmann::json, nlohmann::json>& result, CallbackFn success,
                                  CallbackFn error) {
  if (result) return format_json(success, *result);
  return format_json(error, result.error());
}

Result<std::string> format_result_raw(const std::expected<std::string, nlohmann::json>& result, CallbackFn success,
                                      CallbackFn error) {
  if (result) return format_raw(success, *result);
  return format_json(error, result.error());
}

}  // namespace kestu::ipc
