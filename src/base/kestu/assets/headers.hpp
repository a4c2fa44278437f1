#pragma once
// The HTTP headers an application may configure for its asset responses. Only this fixed
// set can be configured, and it is always written in the same order.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kestu/error.hpp"

namespace kestu {

inline constexpr std::array<std::string_view, 13> kConfigurableHeaders{
    "Access-Control-Allow-Credentials", "Access-Control-Allow-Headers", "Access-Control-Allow-Methods",
    "Access-Control-Expose-Headers",    "Access-Control-Max-Age",       "Cross-Origin-Embedder-Policy",
    "Cross-Origin-Opener-Policy",       "Cross-Origin-Resource-Policy", "Permission-Policy",
    "Service-Worker-Allowed",           "Timing-Allow-Origin",          "X-Content-Type-Options",
    "Kestu-Custom-Header",
};

// A header value: one text, a list (joined with ", "), or name -> value entries written as
// "name value" and joined with "; " in the given order.
using HeaderValue =
    std::variant<std::string, std::vector<std::string>, std::vector<std::pair<std::string, std::string>>>;

class HeaderConfig {
 public:
  // False when `name` is not one of kConfigurableHeaders.
  bool set(std::string_view name, HeaderValue value);
  // The value of kConfigurableHeaders[index]; absent when it was not configured.
  [[nodiscard]] const std::optional<HeaderValue>& get(std::size_t index) const { return values_[index]; }

 private:
  std::array<std::optional<HeaderValue>, kConfigurableHeaders.size()> values_{};
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The value as one header line's text, joined as HeaderValue describes.
[[nodiscard]] std::string render_header_value(const HeaderValue& value);

// Whether `value` may stand as an HTTP field value: no control characters but tab, so no line
// break that would end the header and start another.
[[nodiscard]] bool is_valid_field_value(std::string_view value);

// The configured headers in table order. A value that is not a valid HTTP field value
// (control characters such as a line break) fails, so no configuration can inject headers.
[[nodiscard]] Result<HeaderList> configured_headers(const HeaderConfig& config);

}  // namespace kestu
