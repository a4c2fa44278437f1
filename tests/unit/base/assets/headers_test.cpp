/*
 * Checks how configured response headers are turned into text and which values are refused. set
 * takes a string, a list or key-value pairs under a known header name and reports whether the name
 * was accepted. configured_headers then renders all entries and returns an error when a value
 * holds a forbidden control character.
 */
#include "kestu/assets/headers.hpp"

#include <gtest/gtest.h>

namespace {

using kestu::HeaderConfig;
using kestu::HeaderList;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The headers are set in a different order from the one expected. Lists are joined with a comma
// and a space, pairs become key and value joined with a semicolon, and an empty list still yields
// a header with an empty value.
TEST(ConfiguredHeaders, RendersValuesInTableOrder) {
  HeaderConfig config;
  ASSERT_TRUE(config.set("Kestu-Custom-Header", Entries{{"key1", "'value1' 'value2'"}, {"key2", "value3"}}));
  ASSERT_TRUE(config.set("Access-Control-Allow-Methods", std::vector<std::string>{"GET", "POST"}));
  ASSERT_TRUE(config.set("Permission-Policy", std::string("camera=()")));
  ASSERT_TRUE(config.set("Access-Control-Max-Age", std::vector<std::string>{}));
  // A refused name leaves no entry behind, as the four headers below show.
  EXPECT_FALSE(config.set("Permissions-Policy", std::string("x")));
  EXPECT_FALSE(config.set("Set-Cookie", std::string("x")));

  const auto headers = kestu::configured_headers(config);
  ASSERT_TRUE(headers.has_value());
  EXPECT_EQ(*headers, (HeaderList{{"Access-Control-Allow-Methods", "GET, POST"},
                                  {"Access-Control-Max-Age", ""},
                                  {"Permission-Policy", "camera=()"},
                                  {"Kestu-Custom-Header", "key1 'value1' 'value2'; key2 value3"}}));
  EXPECT_EQ(kestu::configured_headers(HeaderConfig{})->size(), 0u);
}

TEST(ConfiguredHeaders, RejectsValuesThatCouldSplitTheResponse) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of each literal; without it a\0b would end at the zero byte
  // and pass as a plain a. A line break matters most, since it would start a new header.
  for (const std::string& bad : {"a\r\nSet-Cookie: x=1"s, "a\nb"s, "a\0b"s, "del\x7f"s}) {
    HeaderConfig config;
    config.set("Timing-Allow-Origin", bad);
    const auto headers = kestu::configured_headers(config);
    ASSERT_FALSE(headers.has_value());
    EXPECT_EQ(headers.error().message(), "invalid value for header `Timing-Allow-Origin`");
  }
  // Tab is a control character too, but it is allowed in header values.
  HeaderConfig tab;
  tab.set("Timing-Allow-Origin", std::string("a\tb"));
  EXPECT_TRUE(kestu::configured_headers(tab).has_value());
}

}  // namespace
