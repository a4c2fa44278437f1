// The application builder: its defaults, and building over the stand-in runtime.
#include <gtest/gtest.h>

#include <string_view>

#include "support/app_handle.hpp"
#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/app/builder.hpp"
#include "kestu/menu/item.hpp"
#include "kestu/scripts/template.hpp"
#include "kestu/util/z85.hpp"

namespace kestu {
namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// A build over a fresh stand-in runtime, released when the test is done with it.
struct Built {
  // The factory writes the runtime into rt through the captured this, so the object under
  // construction must stay where it is until build returns. Both fields already hold their initial
  // values when this body runs, and rt stays null if the build ends before it calls the factory.
  Built(Builder builder, Context context) {
    builder.runtime([this](const runtime::InitArgs&) -> runtime::Result<std::shared_ptr<runtime::Runtime>> {
      rt = testing::TestRuntime::create();
      return rt;
    });
    app = std::move(builder).build(std::move(context));
  }
  // The destructor releases the application, so a copy would release it a second time. Deleting
  // the copy operations also keeps implicit moves from being generated.
  Built(const Built&) = delete;
  Built& operator=(const Built&) = delete;
  ~Built() {
    // After a failed build there is no App to take a handle from, and rt may still be null, so
    // nothing is released.
    if (app) testing::release(app->handle(), *rt);
  }

  // Declared before app so that it is destroyed after it: this reference keeps the runtime alive
  // until the App is gone.
  std::shared_ptr<testing::TestRuntime> rt;
  // Starts as an error, so the field holds no App until the constructor assigns the build's
  // result.
  Result<App> app = fail(ErrorKind::UnknownPath);
};

// The setup hook keeps a reference to the caller's counter, so the counter has to outlive the
// plugin; the failure text is copied into the hook. With no failure given the hook succeeds. The
// name must be one that try_build accepts.
std::unique_ptr<Plugin> counting_plugin(std::string name, int& setups,
                                        std::optional<std::string> failure = std::nullopt) {
  auto plugin = PluginBuilder(std::move(name))
                    .setup([&setups, failure](const AppHandle&, const PluginApi&) -> std::expected<void, std::string> {
                      // Counted before the failure is returned, so a failing setup counts as a run
                      // too.
                      ++setups;
                      if (failure) return std::unexpected(*failure);
                      return {};
                    })
                    .try_build();
  return std::move(*plugin);
}

// Z85 writes every 4 bytes as 5 characters, so a 16-byte key becomes 16 / 4 * 5 = 20 characters.
// Two builders must not share a key.
TEST(BuilderDefault, FreshZ85InvokeKey) {
  const Builder a = Builder::make_default();
  const Builder b = Builder::make_default();
  for (const std::string& key : {a.invoke_key(), b.invoke_key()}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(key.size(), 20u);
    EXPECT_EQ(key.find_first_not_of(kZ85Alphabet), std::string::npos);
    auto bytes = util::z85::decode(key);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 16u);
  }
  EXPECT_NE(a.invoke_key(), b.invoke_key());
}

TEST(BuilderBuild, InvokeScriptIsRenderedWithTheKey) {
  Builder builder = Builder::make_default();
  // Copied out before the builder is moved into Built; afterwards the builder can no longer be
  // asked for it.
  const std::string key = builder.invoke_key();
  Built built(std::move(builder), Context{});
  auto& app = built.app;
  ASSERT_TRUE(app) << app.error().message();
  const AppManager& manager = app->handle().manager();

  EXPECT_EQ(manager.invoke_key, key);
  const std::string& script = manager.invoke_initialization_script.str();
  // A placeholder prefix still present would mean that the template was rendered with a value left
  // out.
  EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos);
  EXPECT_EQ(script.find("__RAW_"), std::string::npos);
  for (const nlohmann::json& value : {nlohmann::json(key), nlohmann::json("linux"),
                                      nlohmann::json("plugin:__KESTU_CHANNEL__|fetch")}) {
    // The expected text comes from the same helper that turns JSON values into script expressions,
    // so quoting and escaping need not be spelled out here. The "linux" value ties this test to
    // that platform.
    auto expression = scripts::json_expression(value);
    ASSERT_TRUE(expression);
    EXPECT_NE(script.find(*expression), std::string::npos) << *expression;
  }
}

TEST(BuilderBuild, PluginOrderAndInitialisation) {
  // Declared before Built, whose plugin holds a reference to it and is destroyed first.
  int opener_setups = 0;
  Builder builder = Builder::make_default();
  builder.plugin(counting_plugin("opener", opener_setups));
  Built built(std::move(builder), Context{});
  auto& app = built.app;
  ASSERT_TRUE(app) << app.error().message();

  std::vector<std::string> order;
  for (const auto& p : app->handle().manager().plugins.plugins()) order.push_back(p->name());
  // The application's own plugin comes first, followed by the nine that the framework adds, in
  // registration order.
  EXPECT_EQ(order, (std::vector<std::string>{"opener", "path", "event", "window", "webview", "app", "resources",
                                              "image", "menu", "__KESTU_CHANNEL__"}));
  // The builder's plugins are initialised by the final pass alone.
  EXPECT_EQ(opener_setups, 1);
}

TEST(BuilderBuild, PluginFailureEndsTheBuild) {
  int setups = 0;
  Builder builder = Builder::make_default();
  builder.plugin(counting_plugin("opener", setups, "no desktop"));
  Built built(std::move(builder), Context{});
  auto& app = built.app;
  ASSERT_FALSE(app);
  // The message joins the plugin's name with the text its hook returned, so both have to survive
  // the wrapping.
  EXPECT_EQ(app.error().message(), "failed to initialize plugin `opener`: no desktop");
}

// The menu builder runs once, with the application's handle, before any window exists; its
// menu is the application menu, and its error is the build's.
TEST(BuilderBuild, MenuBuilderGivesTheApplicationMenu) {
  auto menu = menu::Item::make(menu::Kind::Menu, "app");
  int calls = 0;
  auto builder = Builder::make_default();
  builder.menu([&](const AppHandle& app) -> Result<std::shared_ptr<menu::Item>> {
    ++calls;
    EXPECT_TRUE(app.manager().windows.snapshot().empty());
    return menu;
  });
  Built built(std::move(builder), Context{});
  ASSERT_TRUE(built.app) << built.app.error().message();
  EXPECT_EQ(calls, 1);
  // Compares pointers: the application must hold the very item the callback returned, not an equal
  // one.
  EXPECT_EQ(built.app->handle().menu(), menu);

  auto failing = Builder::make_default();
  failing.menu([](const AppHandle&) -> Result<std::shared_ptr<menu::Item>> { return fail(ErrorKind::UnknownPath); });
  Built refused(std::move(failing), Context{});
  ASSERT_FALSE(refused.app);
  EXPECT_EQ(refused.app.error().kind(), ErrorKind::UnknownPath);
}

TEST(BuilderBuild, RuntimeCreationFailureEndsTheBuild) {
  Builder builder = Builder::make_default();
  // The runtime's own error is wrapped: the kind becomes Runtime and the original message follows
  // the "runtime error: " prefix.
  builder.runtime([](const runtime::InitArgs&) -> runtime::Result<std::shared_ptr<runtime::Runtime>> {
    return runtime::fail(runtime::ErrorKind::WebviewRuntimeNotInstalled);
  });
  auto app = std::move(builder).build(Context{});
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(app.error().message(),
            "runtime error: Could not find the webview runtime, make sure it is installed");
}

TEST(BuilderBuild, MissingRuntimeFactoryIsNamedAsSuch) {
  auto app = Builder::make_default().build(Context{});
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().kind(), ErrorKind::Other);
  EXPECT_EQ(app.error().message(),
            "no runtime to build the application on: the builder was given no runtime factory");
}

// Records the arguments the factory receives from two builds that differ only in
// enable_gtk_app_id. The identifier is passed on as the application id only when that flag is
// true; otherwise the id is left unset.
TEST(BuilderBuild, RuntimeSettingsFromTheConfiguration) {
  std::vector<runtime::InitArgs> seen;
  auto factory = [&seen](const runtime::InitArgs& args) -> runtime::Result<std::shared_ptr<runtime::Runtime>> {
    seen.push_back(args);
    return testing::TestRuntime::create();
  };
  for (bool app_id : {false, true}) {
    Context context;
    context.config.identifier = "com.quenfo.tovra";
    context.config.app.enable_gtk_app_id = app_id;
    Builder builder = Builder::make_default();
    // The factory is passed as an lvalue, so each builder gets its own copy and the second round
    // can use it again. Every copy appends to the same vector.
    auto app = std::move(builder.runtime(factory)).build(std::move(context));
    ASSERT_TRUE(app);
    // Without Built the release is done by hand. The cast holds because this factory creates
    // nothing but TestRuntime objects.
    testing::release(app->handle(), static_cast<testing::TestRuntime&>(*app->handle().runtime_handle().context()));
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].application_id, std::nullopt);
  EXPECT_EQ(seen[1].application_id, "com.quenfo.tovra");
  EXPECT_FALSE(seen[0].any_thread);
}

TEST(BuilderBuild, FrameworkStatesDoNotReplaceTheApplicationsOwn) {
  Builder builder = Builder::make_default();
  // Managed before the build, so the framework finds an Env already there and has to leave it
  // alone. Scopes, which the test doesn't supply, must still be added.
  builder.manage(std::make_shared<Env>(Env{{"mine"}, std::nullopt, std::nullopt}));
  Built built(std::move(builder), Context{});
  auto& app = built.app;
  ASSERT_TRUE(app) << app.error().message();
  const StateManager& state = app->handle().manager().state;
  ASSERT_NE(state.try_get<Env>(), nullptr);
  EXPECT_EQ(state.try_get<Env>()->args, std::vector<std::string>{"mine"});
  EXPECT_NE(state.try_get<Scopes>(), nullptr);
}

// The Env the framework manages carries this program's own arguments, program name first.
TEST(BuilderBuild, EnvCarriesTheProgramArguments) {
  Built built(Builder::make_default(), Context{});
  ASSERT_TRUE(built.app) << built.app.error().message();
  const auto* env = built.app->handle().manager().state.try_get<Env>().get();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->args, ::testing::internal::GetArgvs());
  EXPECT_FALSE(env->args.empty());

  // The length is given because the text contains NUL bytes, at which a plain literal would end.
  // The 18 bytes are 5 for "prog", 7 for "--flag", 1 for the empty argument and 5 for "last", each
  // with its terminator; the last NUL adds no further argument.
  EXPECT_EQ(split_arguments(std::string_view("prog\0--flag\0\0last\0", 18)),
            (std::vector<std::string>{"prog", "--flag", "", "last"}));
  EXPECT_TRUE(split_arguments("").empty());
}

TEST(AppSetup, HookRunsOnceAndItsErrorIsWrapped) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    int calls = 0;
    Builder builder = Builder::make_default();
    builder.setup([&](App&) -> std::expected<void, std::string> {
      ++calls;
      if (fails) return std::unexpected("no config dir");
      return {};
    });
    Context context;
    WindowConfig hidden;
    hidden.label = "later";
    hidden.create = false;
    context.config.app.windows.push_back(hidden);
    Built built(std::move(builder), std::move(context));
    auto& app = built.app;
    auto& rt = built.rt;
    ASSERT_TRUE(app) << app.error().message();

    auto first = app->setup();
    EXPECT_EQ(first.has_value(), !fails);
    if (fails) {
      EXPECT_EQ(first.error().message(), "error encountered during setup hook: no config dir");
    }
    // The second call succeeds without running the hook, even when the first one failed: a failed
    // hook is not retried.
    EXPECT_TRUE(app->setup());
    EXPECT_EQ(calls, 1);
    // A window configured with create false is left for later.
    EXPECT_FALSE(app->handle().manager().windows.contains("later"));
    EXPECT_TRUE(rt->windows.empty());
  }
}

TEST(AppSetup, CreatesTheConfiguredWindowsWithTheirWebviews) {
  Context context;
  context.config.identifier = "com.quenfo.tovra";
  // No label is set, and the checks below find the window under the default label "main".
  WindowConfig main;
  main.title = "Tovra";
  // Kept out of the user's data directory.
  main.data_directory = ::testing::TempDir() + "apptests-webview-data";
  WindowConfig later;
  later.label = "later";
  later.create = false;
  context.config.app.windows = {main, later};
  Built built(Builder::make_default(), std::move(context));
  auto& app = built.app;
  auto& rt = built.rt;
  ASSERT_TRUE(app) << app.error().message();

  auto r = app->setup();
  ASSERT_TRUE(r) << r.error().message();
  const AppManager& manager = app->handle().manager();
  EXPECT_TRUE(manager.windows.contains("main"));
  EXPECT_TRUE(manager.webviews.contains("main"));
  EXPECT_FALSE(manager.windows.contains("later"));
  // One window for two configured entries: the one with create set to false never reaches the
  // runtime.
  ASSERT_EQ(rt->created.size(), 1u);
  EXPECT_EQ(rt->created[0].title, "Tovra");
}

}  // namespace
}  // namespace kestu
