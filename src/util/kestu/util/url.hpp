#pragma once
// Absolute URLs over GLib's GUri, serialised the way browsers do for the
// schemes pages use: scheme and (for the special schemes http, https, ws,
// wss, ftp and file) host in lower case, default ports dropped, "/" as the
// path of a special URL with a host and an empty path, dot segments removed.
// So "https://A.com:443" reads as "https://a.com/" while "kestu://localhost"
// stays "kestu://localhost".
//
// A Url is an immutable value: cheap to copy around threads, never invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kestu/util/error.hpp"

namespace kestu::util {

class Url {
 public:
  // Absolute URLs only; a relative reference is an error.
  [[nodiscard]] static Result<Url> parse(std::string_view text);

  // Resolves a reference (relative or absolute) against this URL.
  [[nodiscard]] Result<Url> join(std::string_view reference) const;

  // Lower-cased, without the ":".
  const std::string& scheme() const noexcept { return scheme_; }
  // Empty when the URL has no host; an IPv6 address is given in brackets.
  const std::string& host() const noexcept { return host_; }
  // The port, absent when none was given or it is the scheme's default.
  std::optional<std::uint16_t> port() const noexcept { return port_; }
  // Path, query and fragment keep their percent-encoding.
  const std::string& path() const noexcept { return path_; }
  // Absent when the URL has none; likewise the fragment and the user info.
  const std::optional<std::string>& query() const noexcept { return query_; }
  const std::optional<std::string>& fragment() const noexcept { return fragment_; }
  const std::optional<std::string>& userinfo() const noexcept { return userinfo_; }

  // The URL as written again after parsing: the scheme lower-cased, a default port left out.
  const std::string& to_string() const noexcept { return text_; }

  // "scheme://host" plus ":port" when the URL carries one; "null" when it has
  // no host (data:, mailto:, file:///...).
  [[nodiscard]] std::string origin() const;

  // Whether the scheme is one WHATWG treats as special (http, https, ws,
  // wss, ftp, file).
  [[nodiscard]] bool is_special() const;

  friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

 private:
  Url() = default;
  friend struct UrlBuilder;

  std::string scheme_;
  std::optional<std::string> userinfo_;
  std::string host_;
  bool has_authority_ = false;
  std::optional<std::uint16_t> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::string text_;
};

}  // namespace kestu::util
