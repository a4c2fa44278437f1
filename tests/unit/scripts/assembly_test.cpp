/*
 * Checks which scripts assemble_initialization_scripts returns for a web view, in what order and
 * with which flag. The parameterised case builds the inputs and the expected list from the same
 * switches and compares them entry by entry. Two plain cases cover a label that fails to render
 * and inputs without plugins.
 */
#include "core/scripts/assembly.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scripts/scripts.hpp"

namespace {

namespace scripts = kestu::scripts;
using kestu::InitializationScript;

struct Options {
  bool global_api;
  bool zoom_hotkeys;
  bool freeze_prototype;
};

class Assembly : public ::testing::TestWithParam<Options> {};

TEST_P(Assembly, ListsTheScriptsInInjectionOrder) {
  const Options o = GetParam();
  const std::vector<InitializationScript> plugins = {
      {"opener();", true}, {"path();", true}, {"every_frame();", false}};
  const std::vector<std::string> api = {"bundle();", "opener_api();"};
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

  // Plugin scripts are expected wrapped in a function of their own with their flag kept, while the
  // web view's own scripts come out unwrapped.
  std::vector<InitializationScript> expected = {
      {std::string(scripts::bootstrap_script()), true},
      {"invoke_script();", true},
      {*scripts::render_metadata_script("main", "view"), true},
      {*scripts::render_main_script({.freeze_prototype = o.freeze_prototype}), true},
      {"(function () { opener(); })();", true},
      {"(function () { path(); })();", true},
      {"(function () { every_frame(); })();", false},
  };
  // The API scripts are passed in either way, so with the switch off this also proves that they
  // are left out.
  if (o.global_api) {
    expected.push_back({"bundle();", true});
    expected.push_back({"opener_api();", true});
  }
  expected.push_back({"own_all_frames();", false});
  expected.push_back({"own_top();", true});
  if (o.zoom_hotkeys) expected.push_back({*scripts::render_zoom_hotkeys_script(), true});

  auto out = scripts::assemble_initialization_scripts(inputs);
  ASSERT_TRUE(out.has_value()) << out.error();
  // Stops the test here on a mismatch, since the loop below would otherwise index past the end of
  // a shorter result.
  ASSERT_EQ(out->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*out)[i], expected[i]) << "script " << i;
  }
}

// Each switch takes both values across these rows. The last one expects ten scripts: seven fixed,
// no API scripts, two of the web view's own and the zoom script.
INSTANTIATE_TEST_SUITE_P(Combinations, Assembly,
                         ::testing::Values(Options{true, false, false}, Options{false, false, false},
                                           Options{true, true, false}, Options{false, true, true}));

TEST(AssemblyInputs, ALabelThatCannotBeRenderedIsAnError) {
  // The byte 0xFF never occurs in valid UTF-8.
  scripts::WebviewScriptInputs inputs{.window_label = "bad\xFF", .webview_label = "main"};
  EXPECT_FALSE(scripts::assemble_initialization_scripts(inputs).has_value());
}

TEST(AssemblyInputs, NoPluginsGivesTheFourFrameworkScripts) {
  scripts::WebviewScriptInputs inputs{.invoke_initialization_script = "k", .window_label = "main",
                                      .webview_label = "main"};
  auto out = scripts::assemble_initialization_scripts(inputs);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->size(), 4u);
}

}  // namespace
