/*
 * Checks how the start-up scripts of a web view are put together from the inputs. The
 * parameterized test builds the expected list by hand and compares it entry by entry with what
 * assemble_initialization_scripts returns, for several option sets. The sharing tests then look at
 * which text objects the entries hold rather than at their words, and the last ones cover an
 * unusable label and the shortest list. Positions matter throughout: several checks index straight
 * into the list, so a change in its order breaks them as well.
 */
#include "kestu/scripts/assembly.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kestu/scripts/scripts.hpp"

namespace {

namespace scripts = kestu::scripts;
using kestu::InitializationScript;

// The suite at the end of the test fills these by position, so reordering the fields would
// silently change which combination each entry stands for.
struct Options {
  bool global_api;
  bool zoom_hotkeys;
  bool freeze_prototype;
};

class Assembly : public ::testing::TestWithParam<Options> {};

TEST_P(Assembly, ListsTheScriptsInInjectionOrder) {
  const Options o = GetParam();
  // The flags differ on purpose: wrapping a plugin script must carry its own flag over, so the
  // third one stays false after it is wrapped.
  const std::vector<InitializationScript> plugins = {
      {"opener();", true}, {"path();", true}, {"every_frame();", false}};
  const std::vector<kestu::ScriptText> api = {"bundle();", "opener_api();"};
  const std::vector<InitializationScript> own = {{"own_all_frames();", false}, {"own_top();", true}};
  scripts::WebviewScriptInputs inputs{
      .invoke_initialization_script = "invoke_script();",
      .window_label = "main",
      .webview_label = "view",
      .freeze_prototype = o.freeze_prototype,
      .use_https_scheme = false,
      .plugin_scripts = plugins,
      .global_api = o.global_api,
      .global_api_scripts = api,
      .webview_scripts = own,
      .zoom_hotkeys = o.zoom_hotkeys,
  };

  // These seven entries are there under every option set. Plugin scripts are wrapped in a function
  // of their own, which keeps their top-level declarations out of the page's global scope.
  std::vector<InitializationScript> expected = {
      {std::string(scripts::bootstrap_script()), true},
      {"invoke_script();", true},
      {*scripts::render_metadata_script("main", "view"), true},
      {*scripts::render_main_script({.freeze_prototype = o.freeze_prototype}), true},
      {"(function () { opener(); })();", true},
      {"(function () { path(); })();", true},
      {"(function () { every_frame(); })();", false},
  };
  // The global API comes after the plugins and before the web view's own scripts, and is not
  // wrapped. With both optional parts on, the list has 7 + 2 + 2 + 1 = 12 entries.
  if (o.global_api) {
    expected.push_back({"bundle();", true});
    expected.push_back({"opener_api();", true});
  }
  expected.push_back({"own_all_frames();", false});
  expected.push_back({"own_top();", true});
  // The zoom script comes last, even after the web view's own scripts.
  if (o.zoom_hotkeys) expected.push_back({*scripts::render_zoom_hotkeys_script(), true});

  auto out = scripts::assemble_initialization_scripts(inputs);
  ASSERT_TRUE(out.has_value()) << out.error();
  // Fatal on purpose, because the loop below indexes both lists by the expected length.
  ASSERT_EQ(out->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*out)[i], expected[i]) << "script " << i;
  }
}

// The values are in field order: global API, zoom hotkeys, frozen prototype. Expected lengths are
// 11, 9, 12 and 10.
INSTANTIATE_TEST_SUITE_P(Combinations, Assembly,
                         ::testing::Values(Options{true, false, false}, Options{false, false, false},
                                           Options{true, true, false}, Options{false, true, true}));

// Web views are often built on workers and their scripts freed on the main thread, where a
// copy per web view of the same text stays resident in the worker's allocator: every script
// that does not name the web view must be the one text of the inputs or of the process.
TEST(AssemblySharing, OnlyTheMetadataIsMadeForEachWebView) {
  const std::vector<InitializationScript> plugins = {{"opener();", true}, {"every_frame();", false}};
  const std::vector<kestu::ScriptText> api = {"bundle();", "opener_api();"};
  const std::vector<InitializationScript> own = {{"own();", true}};
  // Only the labels vary between calls. The invoke script is deliberately the same text as the
  // first API script, so one text has to turn up at two places in the list.
  auto inputs_for = [&](const char* label) {
    return scripts::WebviewScriptInputs{.invoke_initialization_script = api[0],
                                        .window_label = label,
                                        .webview_label = label,
                                        .use_https_scheme = true,
                                        .plugin_scripts = plugins,
                                        .global_api = true,
                                        .global_api_scripts = api,
                                        .webview_scripts = own,
                                        .zoom_hotkeys = false};
  };
  auto first = scripts::assemble_initialization_scripts(inputs_for("first"));
  auto second = scripts::assemble_initialization_scripts(inputs_for("second"));
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->size(), second->size());
  // The position after the bootstrap and invoke scripts. It is the one entry that holds the
  // labels, so it is the only one that may differ.
  constexpr std::size_t kMetadata = 2;
  for (std::size_t i = 0; i < first->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*first)[i].script.shares_text_with((*second)[i].script), i != kMetadata);
  }
  EXPECT_TRUE((*first)[1].script.shares_text_with(api[0]));
  // The list has nine entries: four framework scripts, two plugins, two API scripts and one of the
  // web view's own. Size minus three is therefore index 6, the first API script.
  EXPECT_TRUE((*first)[first->size() - 3].script.shares_text_with(api[0]));
  EXPECT_TRUE(first->back().script.shares_text_with(own[0].script));
}

TEST(AssemblySharing, APluginScriptOfTheSameWordsButNewTextIsWrappedAgain) {
  // The wrapped form is kept per text, not per content: a text that went and came back
  // with other words at the same place must not find the old wrapping.
  for (const char* body : {"first();", "second();", "first();"}) {
    // Made anew in each round and destroyed at its end, so the next round's text may well land at
    // the address just freed.
    const std::vector<InitializationScript> plugins = {{body, true}};
    auto out = scripts::assemble_initialization_scripts(
        {.window_label = "main", .webview_label = "main", .plugin_scripts = plugins});
    ASSERT_TRUE(out);
    // Index 4 is the first entry after the four framework scripts, which here is the only plugin
    // script.
    EXPECT_EQ((*out)[4].script.str(), scripts::wrap_plugin_script(body));
  }
}

TEST(ScriptTextWatch, KnowsItsTextOnlyWhileSomeoneHoldsIt) {
  std::optional<kestu::ScriptText> text{"shared();"};
  const kestu::ScriptText copy = *text;
  // Equal in content but built separately, so a watch on the first text must not take it for its
  // own.
  const kestu::ScriptText same_words{"shared();"};
  const auto watch = text->watch();
  EXPECT_TRUE(watch.watches(copy));
  EXPECT_FALSE(watch.watches(same_words));
  EXPECT_EQ(copy, same_words);
  text.reset();
  EXPECT_FALSE(watch.expired());  // the copy still holds it
  EXPECT_TRUE(watch.watches(copy));
  // An empty ScriptText has no text to hold, so its watch is expired from the start.
  EXPECT_TRUE(kestu::ScriptText().watch().expired());
}

TEST(AssemblyInputs, ALabelThatCannotBeRenderedIsAnError) {
  // The byte 0xFF never occurs in valid UTF-8, so this label cannot be written as JSON. The
  // failure must come back as an error result and not as a script with a damaged label.
  scripts::WebviewScriptInputs inputs{.window_label = "bad\xFF", .webview_label = "main"};
  EXPECT_FALSE(scripts::assemble_initialization_scripts(inputs).has_value());
}

TEST(AssemblyInputs, NoPluginsGivesTheFourFrameworkScripts) {
  scripts::WebviewScriptInputs inputs{.invoke_initialization_script = "k", .window_label = "main",
                                      .webview_label = "main"};
  auto out = scripts::assemble_initialization_scripts(inputs);
  ASSERT_TRUE(out.has_value());
  // Bootstrap, invoke, metadata and main. The options left at their defaults add nothing.
  EXPECT_EQ(out->size(), 4u);
}

}  // namespace
