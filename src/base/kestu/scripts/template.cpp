#include "kestu/scripts/template.hpp"

#include <fmt/format.h>

namespace kestu::scripts {
namespace {

constexpr std::string_view kJsonPrefix = "__TEMPLATE_";
constexpr std::string_view kRawPrefix = "__RAW_";
constexpr std::string_view kSuffix = "__";

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The placeholder name that starts at `from`, ending at the first "__", or
// empty when the text there is not a placeholder name.
std::string_view name_at(std::string_view text, std::size_t from) {
  const std::size_t end = text.find(kSuffix, from);
  if (end == std::string_view::npos || end == from) return {};
  std::string_view name = text.substr(from, end - from);
  for (char c : name) {
    if (!is_name_char(c)) return {};
  }
  return name;
}

}  // namespace

const nlohmann::json* TemplateValues::find_json(std::string_view name) const {
  auto it = json_.find(name);
  return it == json_.end() ? nullptr : &it->second;
}

const std::string* TemplateValues::find_raw(std::string_view name) const {
  auto it = raw_.find(name);
  return it == raw_.end() ? nullptr : &it->second;
}

std::expected<std::string, std::string> json_expression(const nlohmann::json& value, RenderOptions options) {
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  std::string out = "JSON.parse('";
  out.reserve(text.size() + 48);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\'') {
      out += "\\'";
    } else if (c == '<') {
      // "</script>" or "<!--" would end or confuse the script where it is
      // inlined into HTML; '<' only occurs inside JSON strings, where the
      // escape parses back to the same text.
      out += "\\\\u003c";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // U+2028 and U+2029 end a string literal in older script engines.
      out += text[i + 2] == '\xA8' ? "\\\\u2028" : "\\\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  out += '\'';
  if (options.freeze) out += ",(_,v)=>Object.freeze(v)";
  out += ')';
  return out;
}

std::expected<std::string, std::string> render(std::string_view tmpl, const TemplateValues& values,
                                               RenderOptions options) {
  std::string out;
  out.reserve(tmpl.size());
  std::size_t pos = 0;
  while (pos < tmpl.size()) {
    const std::size_t start = tmpl.find("__", pos);
    if (start == std::string_view::npos) break;
    const std::string_view rest = tmpl.substr(start);
    const bool is_json = rest.starts_with(kJsonPrefix);
    const bool is_raw = !is_json && rest.starts_with(kRawPrefix);
    const std::size_t prefix = is_json ? kJsonPrefix.size() : kRawPrefix.size();
    const std::string_view name = (is_json || is_raw) ? name_at(tmpl, start + prefix) : std::string_view{};
    if (name.empty()) {
      // Not a placeholder (e.g. __KESTU_INTERNALS__): copy one underscore and
      // look again from the next one, so "___TEMPLATE_x__" is still found.
      out.append(tmpl.substr(pos, start + 1 - pos));
      pos = start + 1;
      continue;
    }
    out.append(tmpl.substr(pos, start - pos));
    if (is_json) {
      const nlohmann::json* value = values.find_json(name);
      if (!value) return std::unexpected(fmt::format("no value for the template placeholder __TEMPLATE_{}__", name));
      auto expression = json_expression(*value, options);
      if (!expression) {
        return std::unexpected(fmt::format("cannot render __TEMPLATE_{}__: {}", name, expression.error()));
      }
      out += *expression;
    } else {
      const std::string* code = values.find_raw(name);
      if (!code) return std::unexpected(fmt::format("no value for the template placeholder __RAW_{}__", name));
      out += *code;
    }
    pos = start + prefix + name.size() + kSuffix.size();
  }
  if (pos < tmpl.size()) out.append(tmpl.substr(pos));
  return out;
}

}  // namespace kestu::scripts
