/*
 * Ties a download to the service by comparing origins, taken from the blob: URL itself or
 * otherwise from the Referer.
 */
#include "tovra/service/download_source.hpp"

#include "kestu/util/url.hpp"

namespace tovra::service {

namespace {

bool same_origin(std::string_view origin, std::string_view url) {
  auto parsed = kestu::util::Url::parse(url);
  return parsed && parsed->origin() != "null" && parsed->origin() == origin;
}

}  // namespace

bool download_from_service(std::string_view service_origin, std::string_view url, std::string_view referer) {
  if (url.starts_with("blob:")) return same_origin(service_origin, url.substr(5));
  return !referer.empty() && same_origin(service_origin, referer);
}

}  // namespace tovra::service
