#pragma once
// Media types as they appear in Content-Type headers:
//   type "/" subtype *( OWS ";" OWS name "=" ( token / quoted-string ) )
// Type, subtype and parameter names are case-insensitive and kept in lower
// case; parameter values are kept as written (quotes and escapes removed).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestu/util/error.hpp"

namespace kestu::util {

struct MediaType {
  std::string type;
  std::string subtype;
  std::vector<std::pair<std::string, std::string>> parameters;  // in header order

  // "type/subtype", without parameters.
  [[nodiscard]] std::string essence() const { return type + "/" + subtype; }

  // True when the type and subtype match (case-insensitively) and there are
  // no parameters: "application/json; charset=utf-8" is not "application/json".
  [[nodiscard]] bool is_exactly(std::string_view type_name, std::string_view subtype_name) const;

  // "type/subtype" followed by "; name=value" for each parameter, the value
  // quoted when it is not a token.
  [[nodiscard]] std::string to_string() const;

  friend bool operator==(const MediaType&, const MediaType&) = default;
};

// Leading and trailing whitespace (space, tab) is ignored; anything else that
// does not fit the grammar above is an error.
[[nodiscard]] Result<MediaType> parse_media_type(std::string_view text);

}  // namespace kestu::util
