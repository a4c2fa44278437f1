#include "kestu/ipc/recent_url.hpp"

#include <gtest/gtest.h>

namespace kestu::ipc {
namespace {

// The kept parse must never answer for another text, nor turn an invalid text valid.
TEST(ParseRecentUrl, AnswersForTheTextItWasGiven) {
  const struct {
    const char* text;
    const char* host;  // nullptr: an error
  } steps[] = {
      {"https://a.example/x", "a.example"}, {"https://a.example/x", "a.example"}, {"https://b.example/", "b.example"},
      {"not a url", nullptr},               {"https://b.example/", "b.example"},  {"not a url", nullptr},
  };
  for (const auto& step : steps) {
    auto url = parse_recent_url(step.text);
    if (step.host == nullptr) {
      EXPECT_FALSE(url) << step.text;
    } else {
      ASSERT_TRUE(url) << step.text;
      EXPECT_EQ(url->host(), step.host);
      EXPECT_EQ(url->to_string(), step.text);
    }
  }
}

}  // namespace
}  // namespace kestu::ipc
