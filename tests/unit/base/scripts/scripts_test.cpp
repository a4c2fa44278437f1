/*
 * Renders the real scripts and looks for telling fragments in the result. One test runs over the
 * rendered scripts and the global API to prove that no placeholder survived; the others check that
 * keys, labels and options arrive in the form the page will parse. The fragments are matched as
 * exact text, so a change in quoting or escaping shows up here even when the script would still
 * run.
 */
#include "kestu/scripts/scripts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestu/plugins/event/scripts.hpp"
#include "kestu/plugins/global_api.hpp"
#include "kestu/plugins/opener/plugin.hpp"

namespace {

namespace scripts = kestu::scripts;

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The global API of a page in an application with the opener: the framework's scripts, then
// the plugin's own.
std::vector<kestu::ScriptText> global_api_with_opener() {
  std::vector<kestu::ScriptText> api = kestu::plugins::global_api_scripts();
  // Added only if the plugin has such a script. It must follow the framework's scripts, since the
  // order of this list is checked below.
  if (auto own = kestu::opener::plugin()->global_api_script()) api.push_back(std::move(*own));
  return api;
}

TEST(Scripts, EveryRenderedScriptIsFreeOfPlaceholders) {
  // Each script is paired with a name that serves only to tell in the failure output which one
  // went wrong.
  std::vector<std::pair<std::string, scripts::Rendered>> rendered;
  rendered.emplace_back("invoke", scripts::render_invoke_initialization_script("0123456789abcdefghij"));
  rendered.emplace_back("metadata", scripts::render_metadata_script("main", "main"));
  rendered.emplace_back("main", scripts::render_main_script({}));
  // Freezing and https together, a pair that the option test further down does not try.
  rendered.emplace_back("main frozen https", scripts::render_main_script({true, true}));
  rendered.emplace_back("zoom", scripts::render_zoom_hotkeys_script());
  rendered.emplace_back("event plugin", kestu::plugins::event::scripts::render_internals());
  // This one is not a render result, so it is turned into a string and stored as a success to go
  // through the same checks.
  rendered.emplace_back("bootstrap", std::string(scripts::bootstrap_script()));
  for (const kestu::ScriptText& api : global_api_with_opener()) rendered.emplace_back("global api", api.str());
  for (const auto& [name, script] : rendered) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(script.has_value()) << script.error();
    EXPECT_FALSE(script->empty());
    // Either prefix left in the text would mean a placeholder that the template engine did not
    // recognise and copied through as it was.
    EXPECT_FALSE(contains(*script, "__TEMPLATE_"));
    EXPECT_FALSE(contains(*script, "__RAW_"));
  }
}

TEST(Scripts, InvokeScriptCarriesItsValues) {
  // Z85 keys may hold '<' and other punctuation; the key must still arrive intact.
  auto script = scripts::render_invoke_initialization_script("a<b>c.d-e:f+g=h^i!j/");
  ASSERT_TRUE(script.has_value());
  EXPECT_TRUE(contains(*script, R"(JSON.parse('"a\\u003cb>c.d-e:f+g=h^i!j/"'))"));
  EXPECT_TRUE(contains(*script, R"(JSON.parse('"linux"'))"));
  EXPECT_TRUE(contains(*script, R"(JSON.parse('"plugin:__KESTU_CHANNEL__|fetch"'))"));
  EXPECT_TRUE(contains(*script, "function processIpcMessage("));
}

TEST(Scripts, MainScriptFollowsItsOptions) {
  struct Case {
    scripts::MainScriptOptions options;
    bool frozen;
    const char* scheme;
  };
  // Each option is switched on alone, so a mix-up between the two would show.
  const std::vector<Case> cases = {
      {{false, false}, false, "http"},
      {{true, false}, true, "http"},
      {{false, true}, false, "https"},
  };
  for (const Case& c : cases) {
    auto script = scripts::render_main_script(c.options);
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(contains(*script, "Object.freeze(Object.prototype)"), c.frozen);
    // The closing quote is part of the search, so "http" does not match a script that says
    // "https".
    EXPECT_TRUE(contains(*script, std::string(R"(protocolScheme = JSON.parse('")") + c.scheme + R"("'))"));
    EXPECT_TRUE(contains(*script, R"(JSON.parse('{"pattern":"brownfield"}'))"));
    EXPECT_TRUE(contains(*script, R"(JSON.parse('"__internal_unstable_listeners_function_id__"'))"));
  }
}

TEST(Scripts, MetadataLabelsAreJsonStrings) {
  auto script = scripts::render_metadata_script("main", "web'view");
  ASSERT_TRUE(script.has_value());
  EXPECT_TRUE(contains(*script, R"(label: JSON.parse('"main"'))"));
  // The apostrophe is escaped for the single-quoted JavaScript literal around the JSON. Without
  // the backslash the label would end the literal early.
  EXPECT_TRUE(contains(*script, R"(label: JSON.parse('"web\'view"'))"));
}

TEST(Scripts, GlobalApiIsTheBundleThenTheOpener) {
  const auto api = global_api_with_opener();
  // Fatal, since both entries are read by index next.
  ASSERT_EQ(api.size(), 2u);
  EXPECT_TRUE(contains(api[0].str(), "'__KESTU__'"));
  EXPECT_TRUE(contains(api[1].str(), "'opener'"));
}

}  // namespace
