#include "kestu/util/url.hpp"

#include <memory>
#include <utility>

#include <glib.h>

#include "kestu/util/ascii.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/special_scheme.hpp"

namespace kestu::util {
namespace {

constexpr auto kParseFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);


std::optional<std::string> optional_text(const char* s) {
  if (s == nullptr) return std::nullopt;
  return std::string(s);
}

// GUri hands the host over percent-decoded, so "s://c%40d" has the host "c@d", which written
// out reads back as user "c" at host "d". A host that holds a character no written host may
// hold (the URL standard's forbidden host code points, controls, "%") is refused; ":" only
// in an IPv6 address, which is written in brackets.
bool writable_host(const char* host) {
  if (host == nullptr) return true;
  const std::string_view text(host);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f || std::string_view("#%/<>?@[\\]^|").find(ch) != std::string_view::npos) return false;
  }
  return text.find(':') == std::string_view::npos || g_hostname_is_ip_address(host);
}

}  // namespace

// Turns a parsed GUri into the normalised value.
struct UrlBuilder {
  static Url from(GUri* uri) {
    Url url;
    url.scheme_ = ascii_lower(g_uri_get_scheme(uri));
    const SpecialScheme* special = find_special_scheme(url.scheme_);
    const char* host = g_uri_get_host(uri);
    url.has_authority_ = host != nullptr;
    if (host != nullptr) {
      url.host_ = host;
      if (url.host_.find(':') != std::string::npos) url.host_ = "[" + url.host_ + "]";
      if (special != nullptr) url.host_ = ascii_lower(std::move(url.host_));
    }
    url.userinfo_ = optional_text(g_uri_get_userinfo(uri));
    const int port = g_uri_get_port(uri);
    if (port >= 0 && !(special != nullptr && special->default_port == port)) {
      url.port_ = static_cast<std::uint16_t>(port);
    }
    url.path_ = g_uri_get_path(uri);
    // A special URL's path is never empty. GUri gives "/" for some of them itself, but not
    // when the path became empty only by removing dot segments ("http:./?q"), so the text
    // would read back with another path.
    if (special != nullptr && url.path_.empty()) url.path_ = "/";
    url.query_ = optional_text(g_uri_get_query(uri));
    url.fragment_ = optional_text(g_uri_get_fragment(uri));

    std::string& t = url.text_;
    t = url.scheme_ + ":";
    if (url.has_authority_) {
      t += "//";
      if (url.userinfo_) t += *url.userinfo_ + "@";
      t += url.host_;
      if (url.port_) t += ":" + std::to_string(*url.port_);
    } else if (url.path_.starts_with("//")) {
      // Without a host, a path that starts with "//" (what "https:/.//h/x" leaves once its
      // "." is removed) would read back as a host; "/." keeps it a path, as browsers write it.
      t += "/.";
    }
    t += url.path_;
    if (url.query_) t += "?" + *url.query_;
    if (url.fragment_) t += "#" + *url.fragment_;
    return url;
  }
};

Result<Url> Url::parse(std::string_view text) {
  const std::string owned(text);
  if (owned.find('\0') != std::string::npos) return fail("URL contains a NUL byte");
  GErrorPtr error;
  const auto uri = GUriPtr::adopt(g_uri_parse(owned.c_str(), kParseFlags, error.out()));
  if (!uri) return fail(message_of(error, "invalid URL"));
  if (!writable_host(g_uri_get_host(uri.get()))) return fail("URL host has a character a host may not have");
  return UrlBuilder::from(uri.get());
}

Result<Url> Url::join(std::string_view reference) const {
  const std::string owned(reference);
  if (owned.find('\0') != std::string::npos) return fail("URL contains a NUL byte");
  GErrorPtr error;
  const auto base = GUriPtr::adopt(g_uri_parse(text_.c_str(), kParseFlags, error.out()));
  if (!base) return fail(message_of(error, "invalid URL"));
  const auto joined = GUriPtr::adopt(g_uri_parse_relative(base.get(), owned.c_str(), kParseFlags, error.out()));
  if (!joined) return fail(message_of(error, "invalid URL"));
  if (!writable_host(g_uri_get_host(joined.get()))) return fail("URL host has a character a host may not have");
  return UrlBuilder::from(joined.get());
}

std::string Url::origin() const {
  if (host_.empty()) return "null";
  std::string out = scheme_ + "://" + host_;
  if (port_) out += ":" + std::to_string(*port_);
  return out;
}

bool Url::is_special() const { return find_special_scheme(scheme_) != nullptr; }

}  // namespace kestu::util
