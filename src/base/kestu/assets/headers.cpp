/*
 * Renders configured header values to text and checks each one before it joins the list. set()
 * stores a value under its name's index in kConfigurableHeaders and configured_headers walks the
 * same indices, so the output follows that table and not the order of the set() calls. The first
 * invalid value fails the whole list.
 */
#include "kestu/assets/headers.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kestu {
bool is_valid_field_value(std::string_view value) {
  return std::ranges::all_of(value, [](char ch) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // refused as control characters.
    const auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 0x20 && c != 0x7f);
  });
}

bool HeaderConfig::set(std::string_view name, HeaderValue value) {
  auto it = std::ranges::find(kConfigurableHeaders, name);
  if (it == kConfigurableHeaders.end()) return false;
  values_[static_cast<std::size_t>(it - kConfigurableHeaders.begin())] = std::move(value);
  return true;
}

std::string render_header_value(const HeaderValue& value) {
  std::string out;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
    for (const std::string& item : *list) {
      if (!out.empty()) out += ", ";
      out += item;
    }
    return out;
  }
  // The pairs (a, 1) and (b, 2) become "a 1; b 2".
  for (const auto& [name, item] : std::get<std::vector<std::pair<std::string, std::string>>>(value)) {
    if (!out.empty()) out += "; ";
    out += name;
    out += ' ';
    out += item;
  }
  return out;
}

Result<HeaderList> configured_headers(const HeaderConfig& config) {
  HeaderList out;
  for (std::size_t i = 0; i < kConfigurableHeaders.size(); ++i) {
    const auto& value = config.get(i);
    if (!value) continue;
    std::string text = render_header_value(*value);
    if (!is_valid_field_value(text)) {
      return fail(Error::other(fmt::format("invalid value for header `{}`", kConfigurableHeaders[i])));
    }
    out.emplace_back(std::string(kConfigurableHeaders[i]), std::move(text));
  }
  return out;
}

}  // namespace kestu
