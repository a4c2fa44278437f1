// layer: util. URL patterns. Input: pattern, newline, URL. Testing the text and testing its
// parts agree, and a pattern rebuilt from its component texts behaves as the original.
#include "target.hpp"
#include "kestu/util/url_pattern.hpp"

KESTU_FUZZ_TARGET(url_pattern) {
  using kestu::fuzz::require;
  using kestu::util::UrlPattern;
  const auto [pattern_text, url] = kestu::fuzz::split(data);
  auto pattern = UrlPattern::compile(pattern_text);
  auto parts = kestu::util::split_url_components(url);
  if (!pattern) return;
  const bool matched = pattern->test(url);
  if (parts) require(pattern->test(*parts) == matched, "testing the text and its parts agree");
  if (!parts) require(!matched, "a URL that does not split never matches");
  auto rebuilt = UrlPattern::from_components(pattern->component_patterns());
  require(rebuilt.has_value(), "the component texts compile");
  require(rebuilt->component_patterns().values == pattern->component_patterns().values, "the component texts are kept");
  require(rebuilt->test(url) == matched, "the rebuilt pattern matches as the original");
}
