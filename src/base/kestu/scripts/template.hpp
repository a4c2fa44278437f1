#pragma once
// Script templates: `__TEMPLATE_<name>__` placeholders take a JSON value, written
// as a JSON.parse call on a quoted string so that no value can end the string
// or the script it sits in; `__RAW_<name>__` placeholders take program code
// verbatim and must only ever be given the program's own script text.
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestu::scripts {

class TemplateValues {
 public:
  // The value for `__TEMPLATE_<name>__`; a second one of a name replaces the first.
  TemplateValues& json(std::string name, nlohmann::json value) {
    json_.insert_or_assign(std::move(name), std::move(value));
    return *this;
  }
  // The code for `__RAW_<name>__`: only the program's own script text, never outside input.
  TemplateValues& raw(std::string name, std::string code) {
    raw_.insert_or_assign(std::move(name), std::move(code));
    return *this;
  }

  // Null when no value of that name was given.
  [[nodiscard]] const nlohmann::json* find_json(std::string_view name) const;
  [[nodiscard]] const std::string* find_raw(std::string_view name) const;

 private:
  std::map<std::string, nlohmann::json, std::less<>> json_;
  std::map<std::string, std::string, std::less<>> raw_;
};

struct RenderOptions {
  // Freeze every parsed object and array, so the page cannot alter the values.
  bool freeze = false;
};

// The JavaScript expression that evaluates to `value`: JSON.parse('<json>').
// Fails only when the value holds text that is not valid UTF-8.
[[nodiscard]] std::expected<std::string, std::string> json_expression(const nlohmann::json& value,
                                                                      RenderOptions options = {});

// Replaces every placeholder of `tmpl` in one pass (inserted values are never
// scanned again). A placeholder without a value is an error; values that the
// template does not use are ignored.
[[nodiscard]] std::expected<std::string, std::string> render(std::string_view tmpl, const TemplateValues& values,
                                                             RenderOptions options = {});

}  // namespace kestu::scripts
