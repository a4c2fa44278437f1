/*
 * Renders the scripts meant for the service's page (drop, notifications, calls and the calls
 * relay) with sample values and checks that each rendering succeeded, is not empty and has no
 * template marker left in it.
 */
#include "tovra/service/page_scripts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool script_has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(PageScripts, EveryRenderedScriptIsFreeOfPlaceholders) {
  // A new render function is covered only once it is added here; the name beside it labels a
  // failure.
  std::vector<std::pair<std::string, kestu::scripts::Rendered>> rendered;
  rendered.emplace_back("service drop", tovra::service::render_drop_script("https://chat.example", "drop"));
  rendered.emplace_back("service notifications", tovra::service::render_notifications_script("https://chat.example"));
  rendered.emplace_back("service calls", tovra::service::render_calls_script("https://chat.example", "call"));
  rendered.emplace_back("service calls relay",
                        tovra::service::render_calls_relay_script("https://chat.example", "call", "calls"));
  for (const auto& [name, script] : rendered) {
    SCOPED_TRACE(name);
    // Has to stop the test on failure, since the checks below dereference the result.
    ASSERT_TRUE(script.has_value()) << script.error();
    EXPECT_FALSE(script->empty());
    EXPECT_FALSE(script_has(*script, "__TEMPLATE_"));
    EXPECT_FALSE(script_has(*script, "__RAW_"));
  }
}

}  // namespace
