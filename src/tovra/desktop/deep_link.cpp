#include "tovra/desktop/deep_link.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "kestu/util/url.hpp"

namespace tovra {

namespace {

constexpr std::string_view kScheme = "tovra:";

bool starts_with_scheme(std::string_view text, std::string_view scheme) {
  return text.size() >= scheme.size() &&
         std::equal(scheme.begin(), scheme.end(), text.begin(),
                    [](char want, char got) { return std::tolower(static_cast<unsigned char>(got)) == want; });
}

// Control characters and spaces never belong in an address; a desktop that hands one over
// was given something else.
bool clean(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

std::string refused(std::string_view host) {
  return fmt::format("not a Tovra link: only tovra:// links and https://{}/ addresses open in Tovra", host);
}

}  // namespace

std::expected<std::string, std::string> deep_link_target(std::string_view argument, std::string_view service_host) {
  if (argument.empty() || !clean(argument)) return std::unexpected(refused(service_host));
  if (starts_with_scheme(argument, kScheme)) {
    // "tovra://chat.html?room=7", "tovra:/chat.html" and "tovra:chat.html" name the same page:
    // what follows the scheme is the path on the service, never a host of its own.
    std::string_view rest = argument.substr(kScheme.size());
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    auto url = kestu::util::Url::parse(fmt::format("https://{}/{}", service_host, rest));
    if (!url) return std::unexpected(refused(service_host));
    return url->to_string();
  }
  auto url = kestu::util::Url::parse(argument);
  auto service = kestu::util::Url::parse(fmt::format("https://{}/", service_host));
  // The service's own origin only, and no user name or password in front of it: a link that
  // carries credentials is not one the service hands out.
  if (!url || !service || url->scheme() != "https" || url->userinfo() || url->origin() != service->origin())
    return std::unexpected(refused(service_host));
  return url->to_string();
}

}  // namespace tovra
