// layer: util. URL text: whatever parses writes text that reads back as the same URL, part by
// part, and so does every reference joined onto a parsed URL.
#include "target.hpp"
#include "kestu/util/url.hpp"

namespace {

using kestu::fuzz::require;
using kestu::util::Url;

void check_round_trip(const Url& url) {
  auto again = Url::parse(url.to_string());
  require(again.has_value(), "the written text parses");
  require(again->to_string() == url.to_string(), "the written text reads back as itself");
  require(again->scheme() == url.scheme() && again->host() == url.host() && again->port() == url.port() &&
              again->path() == url.path() && again->query() == url.query() && again->fragment() == url.fragment() &&
              again->userinfo() == url.userinfo(),
          "every part reads back the same");
  require(again->origin() == url.origin(), "the origin reads back the same");
  require(url.origin() == "null" || url.userinfo() || url.to_string().starts_with(url.origin()),
          "the text starts with the origin");
}

}  // namespace

KESTU_FUZZ_TARGET(url) {
  const auto [first, second] = kestu::fuzz::split(data);
  auto url = Url::parse(first);
  if (!url) return;
  check_round_trip(*url);
  if (auto joined = url->join(second)) check_round_trip(*joined);
}
