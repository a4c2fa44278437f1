#include "kestu/ipc/origin.hpp"

namespace kestu::ipc {

namespace {

bool is_app_scheme_origin(const util::Url& page) { return page.scheme() == "kestu" && page.host() == "localhost"; }

// A URL without a host whose path is not hierarchical ("mailto:x") cannot be a base, so
// nothing is relative to it.
bool cannot_be_a_base(const util::Url& url) { return url.host().empty() && !url.path().starts_with('/'); }

bool is_relative_to(const util::Url& page, const util::Url& base) {
  return !cannot_be_a_base(base) && page.scheme() == base.scheme() && page.host() == base.host() &&
         page.port() == base.port();
}

}  // namespace

OriginKind origin_kind(const util::Url& page, const util::Url& app_url,
                       const std::function<bool(std::string_view)>& is_custom_scheme) {
  if (is_app_scheme_origin(page)) return OriginKind::Local;
  if (is_relative_to(page, app_url)) return OriginKind::Local;
  if (is_custom_scheme && is_custom_scheme(page.scheme())) return OriginKind::Local;
  return OriginKind::Remote;
}

OriginKind origin_kind(const util::Url& page, const util::Url& app_url,
                       const std::set<std::string, std::less<>>& custom_schemes) {
  return origin_kind(page, app_url, [&](std::string_view scheme) { return custom_schemes.contains(scheme); });
}

}  // namespace kestu::ipc
