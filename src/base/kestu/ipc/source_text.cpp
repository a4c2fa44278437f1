/*
 * Finds the raw text of one member by scanning the JSON, without parsing the whole document again.
 * argument_text starts from the bytes kept with the body, narrows a posted message down to its
 * payload, and leaves the key lookup to member_text. Both walks rely on string_end and value_end,
 * which return the index just past what they read, or kNone when the text runs out first. Results
 * are views into the source text, so they must not outlive those bytes.
 */
#include "kestu/ipc/source_text.hpp"

#include <string>

#include <nlohmann/json.hpp>

namespace kestu::ipc {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// The parser skips a byte-order mark before the document, so the scan does too.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view t, std::size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

// `i` is at the opening quote; the index after the closing one.
std::size_t string_end(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      // Steps over the escaped character too, so the \" inside "a\"b" does not end the string.
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return kNone;
}

// Brackets are only counted, not matched by kind, which is enough for text that has already
// parsed. Strings are skipped whole, so a brace inside one does not change the depth. A scalar
// runs to the next space, comma or closing bracket, or to the end of the text.
std::size_t value_end(std::string_view t, std::size_t i) {
  if (i >= t.size()) return kNone;
  if (t[i] == '"') return string_end(t, i);
  if (t[i] == '{' || t[i] == '[') {
    std::size_t depth = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '"') {
        i = string_end(t, i);
        if (i == kNone) return kNone;
        continue;
      }
      if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
      ++i;
    }
    return kNone;
  }
  while (i < t.size() && !is_space(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}') ++i;
  return i;
}

// `quoted` is a JSON string with its quotes; only a key with escapes needs decoding.
bool key_is(std::string_view quoted, std::string_view key) {
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  if (inner.find('\\') == std::string_view::npos) return inner == key;
  try {
    return nlohmann::json::parse(quoted).get_ref<const std::string&>() == key;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

std::string_view document(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// Index `index` of the JSON array in `array`.
std::optional<std::string_view> element_text(std::string_view array, std::size_t index) {
  array = document(array);
  std::size_t i = skip_space(array, 0);
  if (i >= array.size() || array[i] != '[') return std::nullopt;
  for (std::size_t n = 0;; ++n) {
    i = skip_space(array, i + 1);
    const std::size_t end = value_end(array, i);
    // On an empty array value_end stops at the bracket itself, so that is tested here; kNone is
    // tested first because i may then be past the end.
    if (end == kNone || array[i] == ']') return std::nullopt;
    if (n == index) return array.substr(i, end - i);
    i = skip_space(array, end);
    if (i >= array.size() || array[i] != ',') return std::nullopt;
  }
}

}  // namespace

std::optional<std::string_view> member_text(std::string_view object, std::string_view key) {
  object = document(object);
  std::size_t i = skip_space(object, 0);
  if (i >= object.size() || object[i] != '{') return std::nullopt;
  std::optional<std::string_view> found;
  while (true) {
    i = skip_space(object, i + 1);
    if (i >= object.size() || object[i] != '"') return found;  // "}" of an empty object
    const std::size_t key_end = string_end(object, i);
    if (key_end == kNone) return std::nullopt;
    const std::string_view quoted = object.substr(i, key_end - i);
    i = skip_space(object, key_end);
    if (i >= object.size() || object[i] != ':') return std::nullopt;
    i = skip_space(object, i + 1);
    const std::size_t end = value_end(object, i);
    if (end == kNone) return std::nullopt;
    // No early return on a match: a later duplicate must replace it, so {"a":1,"a":2} yields 2.
    if (key_is(quoted, key)) found = object.substr(i, end - i);
    i = skip_space(object, end);
    if (i >= object.size() || object[i] != ',') return found;
  }
}

std::optional<std::string_view> argument_text(const InvokeBody& body, std::string_view key) {
  const auto& source = body.source();
  if (!source.text || !body.is_json()) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(source.text->data()), source.text->size());
  if (source.in_message) {
    // The two forms of a posted message: an object with a `payload` member, or an array
    // whose fourth element is the payload.
    const std::size_t start = skip_space(document(text), 0);
    const bool is_array = start < document(text).size() && document(text)[start] == '[';
    auto payload = is_array ? element_text(text, 3) : member_text(text, "payload");
    if (!payload) return std::nullopt;
    text = *payload;
  }
  // A payload that is not an object gives nothing here. For [7,8,"c",{"x": "y"}] and key x the
  // result is "y" with its quotes still on.
  return member_text(text, key);
}

}  // namespace kestu::ipc
