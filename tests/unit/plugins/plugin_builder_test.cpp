// The plugin store, plugin initialisation and the plugin builder.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/app_handle.hpp"
#include "kestu/manager/webview_prepare.hpp"
#include "kestu/plugins/plugin_builder.hpp"

namespace kestu {
namespace {

// Records what initialisation handed it, and fails when told to.
class RecordingPlugin final : public Plugin {
 public:
  // Without a failure text every initialisation succeeds. With one, `initialize` returns a copy of
  // it on each call, so the same object can fail repeatedly.
  explicit RecordingPlugin(std::string name, std::optional<std::string> failure = std::nullopt)
      : name_(std::move(name)), failure_(std::move(failure)) {}
  [[nodiscard]] const std::string& name() const override { return name_; }
  std::expected<void, std::string> initialize(const AppHandle&, const nlohmann::json& config) override {
    // The section is stored before the failure check, so a failing plugin still shows what it was
    // given, and the size of `configs` equals the number of initialisations.
    configs.push_back(config);
    if (failure_) return std::unexpected(*failure_);
    return {};
  }
  std::vector<nlohmann::json> configs;

 private:
  std::string name_;
  std::optional<std::string> failure_;
};

// Walks the store in its own order, so comparing the result checks the order of the plugins as
// well as which ones are present.
std::vector<std::string> names(const PluginStore& store) {
  std::vector<std::string> out;
  for (const auto& p : store.plugins()) out.push_back(p->name());
  return out;
}

TEST(PluginStore, SameNameReplacesAndMovesToTheEnd) {
  PluginStore store;
  for (const char* name : {"a", "b", "c"}) store.register_plugin(std::make_unique<RecordingPlugin>(name));
  auto newcomer = std::make_unique<RecordingPlugin>("a");
  // The raw pointer is taken before ownership moves into the store. Moving a unique_ptr leaves the
  // object where it is, so the pointer can tell the new "a" from the old one of the same name.
  Plugin* newcomer_ptr = newcomer.get();
  store.register_plugin(std::move(newcomer));

  // From a, b, c the second "a" does not take over the first slot: the old one goes and the new
  // one is appended, giving b, c, a.
  EXPECT_EQ(names(store), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(store.find("a"), newcomer_ptr);
  EXPECT_EQ(store.find("d"), nullptr);
}

TEST(PluginInitialization, PassesTheSectionOrNull) {
  testing::TestApp app;
  // "other" is a section that belongs to neither plugin below, so it must not reach "absent" as a
  // substitute for a missing one.
  const std::map<std::string, nlohmann::json> config = {{"present", {{"key", 1}}}, {"other", "x"}};

  RecordingPlugin present("present"), absent("absent");
  ASSERT_TRUE(initialize_plugin(present, app.handle, config));
  ASSERT_TRUE(initialize_plugin(absent, app.handle, config));

  // Fatal on purpose: indexing `configs[0]` of an empty vector would be undefined behaviour.
  ASSERT_EQ(present.configs.size(), 1u);
  EXPECT_EQ(present.configs[0], (nlohmann::json{{"key", 1}}));
  ASSERT_EQ(absent.configs.size(), 1u);
  // A plugin without a section is still initialised, with JSON null as its configuration.
  EXPECT_TRUE(absent.configs[0].is_null());
}

TEST(PluginInitialization, FailureNamesThePlugin) {
  testing::TestApp app;
  RecordingPlugin failing("x", "no luck");
  // The configuration map is empty, so the error can come from nothing but the plugin's own text,
  // which ends up after the plugin name in the message.
  auto r = initialize_plugin(failing, app.handle, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::PluginInitialization);
  EXPECT_EQ(r.error().message(), "failed to initialize plugin `x`: no luck");
}

TEST(KestuPlugin, ConfigurationMustBeNullByDefault) {
  testing::TestApp app;
  int setups = 0;
  // No `config_parser` is set here, which leaves the default rule in force: a section other than
  // null is refused.
  auto plugin = PluginBuilder("x")
                    .setup([&](const AppHandle&, const PluginApi&) -> std::expected<void, std::string> {
                      ++setups;
                      return {};
                    })
                    .try_build();
  ASSERT_TRUE(plugin);

  auto r = initialize_plugin(**plugin, app.handle, {{"x", {{"enabled", true}}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::PluginInitialization);
  // Compares just the fixed beginning, which names the configuration path `plugins.x`; the
  // decoder's own reason follows it.
  EXPECT_TRUE(r.error().message().starts_with(
      "failed to initialize plugin `x`: Error deserializing 'plugins.x' within your Kestu configuration: "))
      << r.error().message();
  // The configuration is judged before the setup hook, so a refused section must leave the hook
  // without a single call.
  EXPECT_EQ(setups, 0);
}

TEST(KestuPlugin, SetupReceivesTheApiValueAndRunsOnce) {
  testing::TestApp app;
  std::vector<PluginApi> seen;
  int scheme_calls = 0;
  // The parser accepts whatever it is given. Without it the object section below would be refused,
  // as in ConfigurationMustBeNullByDefault, and setup would not be reached.
  auto plugin = PluginBuilder("cfg")
                    .config_parser([](const nlohmann::json&) -> std::expected<void, std::string> { return {}; })
                    .setup([&](const AppHandle&, const PluginApi& api) -> std::expected<void, std::string> {
                      // Copies the API value so that its name and raw configuration can be checked
                      // after the hook has returned.
                      seen.push_back(api);
                      return {};
                    })
                    .register_uri_scheme_protocol("cfg", [&](const std::string&, HttpRequest, UriSchemeResponder) {
                      ++scheme_calls;
                    })
                    .try_build();
  ASSERT_TRUE(plugin);
  const std::map<std::string, nlohmann::json> config = {{"cfg", {{"level", 3}}}};

  ASSERT_TRUE(initialize_plugin(**plugin, app.handle, config));
  ASSERT_TRUE(app.manager->uri_scheme_protocols.contains("cfg"));
  // A second initialisation finds no setup hook but registers the schemes again.
  app.manager->uri_scheme_protocols.clear();
  // The schemes were cleared just before, so finding "cfg" afterwards proves that this second call
  // registered it and that it is not left over from the first.
  ASSERT_TRUE(initialize_plugin(**plugin, app.handle, config));

  // Two initialisations but one recorded API value: the hook ran in the first one alone.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "cfg");
  EXPECT_EQ(seen[0].raw_config, (nlohmann::json{{"level", 3}}));
  EXPECT_TRUE(app.manager->uri_scheme_protocols.contains("cfg"));
  EXPECT_NE((*plugin)->app(), nullptr);
  // Registering a scheme must not run its handler; no request was made, so the count stays at
  // zero.
  EXPECT_EQ(scheme_calls, 0);
}

TEST(KestuPlugin, SetupErrorIsReported) {
  testing::TestApp app;
  auto plugin = PluginBuilder("broken")
                    .setup([](const AppHandle&, const PluginApi&) -> std::expected<void, std::string> {
                      return std::unexpected("disk full");
                    })
                    .try_build();
  ASSERT_TRUE(plugin);
  // With no section the plugin gets null, which the default rule accepts, so the error reported is
  // the one from setup.
  auto r = initialize_plugin(**plugin, app.handle, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "failed to initialize plugin `broken`: disk full");
}

TEST(PluginBuilder, ReservedNames) {
  // Each pair is a name and whether the builder accepts it. The match is exact and case-sensitive:
  // "core" is refused while "core2" and "Kestu" pass, and the empty name passes too.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"kestu", false}, {"core", false}, {"Kestu", true}, {"core2", true}, {"opener", true}, {"", true},
  };
  for (const auto& [name, accepted] : cases) {
    SCOPED_TRACE(name);
    auto built = PluginBuilder(name).try_build();
    EXPECT_EQ(built.has_value(), accepted);
    // The error exists only for a refused name, so it is read under this check; it has to carry
    // the name as given.
    if (!built) {
      EXPECT_EQ(built.error().reserved_name, name);
    }
  }
}

// A plugin's members of the global API follow the framework's, in plugin-store order, in the
// pages of an application with the global API on, and reach no page otherwise.
TEST(KestuPlugin, GlobalApiScriptsFollowTheFrameworksInStoreOrder) {
  for (const bool global_api : {true, false}) {
    SCOPED_TRACE(global_api);
    Context context;
    context.config.app.with_global_api = global_api;
    context.global_api_scripts = {"framework_api();"};
    testing::TestApp app(std::move(context));
    // "second" is registered before "first", so sorting by name would give a different result from
    // store order. "plain" sits between them without a script and must leave no empty entry
    // behind.
    app.manager->plugins.register_plugin(std::move(*PluginBuilder("second").global_api_script("second_api();").try_build()));
    app.manager->plugins.register_plugin(std::move(*PluginBuilder("plain").try_build()));
    app.manager->plugins.register_plugin(std::move(*PluginBuilder("first").global_api_script("first_api();").try_build()));

    runtime::PendingWebview pending;
    pending.label = "main";
    // Both rounds of the loop use this directory under the system's temporary folder; it is
    // removed once, after the loop.
    pending.attributes.data_directory = (std::filesystem::temp_directory_path() / "kestu-unit-global-api").string();
    ASSERT_TRUE(prepare_webview(app.handle, pending, "main", WebviewUrl::custom_protocol("test://localhost/")));

    // The bootstrap, invoke, metadata and main scripts come first; these plugins add no other.
    std::vector<std::string> after_main;
    const auto& scripts = pending.attributes.initialization_scripts;
    // Index 4 skips the four leading scripts. With the global API on, entries 4, 5 and 6 are the
    // framework's, "second" and "first"; with it off nothing may follow, so the list is empty.
    for (std::size_t i = 4; i < scripts.size(); ++i) after_main.push_back(scripts[i].script.str());
    const std::vector<std::string> expected =
        global_api ? std::vector<std::string>{"framework_api();", "second_api();", "first_api();"} : std::vector<std::string>{};
    EXPECT_EQ(after_main, expected);
  }
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "kestu-unit-global-api");
}

TEST(AppHandlePlugin, RegistersOnlyWhatInitialised) {
  testing::TestApp app;
  ASSERT_TRUE(app.handle.plugin(std::make_unique<RecordingPlugin>("good")));
  // This plugin's `initialize` returns an error, so the call must report it and leave the plugin
  // out of the store, where "good" remains alone.
  auto r = app.handle.plugin(std::make_unique<RecordingPlugin>("bad", "nope"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "failed to initialize plugin `bad`: nope");
  EXPECT_EQ(names(app.manager->plugins), (std::vector<std::string>{"good"}));
}

}  // namespace
}  // namespace kestu
