// Scripts the framework generates, queued for one web view the way a burst of answers and
// events queues them, joined, and then run in a JavaScript engine one evaluation per message,
// as the web view runs them. A script carrying JSON text that a command handed over
// ready-made may not parse; it must not take the scripts joined with it down too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/channel/channel.hpp"
#include "kestu/event/listeners.hpp"
#include "kestu/ipc/message.hpp"
#include "kestu/ipc/response.hpp"
#include "kestu/desktop/script_batch.hpp"

namespace kestu::runtime {
namespace {

using nlohmann::json;
using ipc::InvokeResponseBody;

// Runs each script as one program in node and reports what reached the page: the callbacks
// run, the events delivered, and one entry per evaluation that failed.
json run_in_node(const std::deque<Message>& batch) {
  json scripts = json::array();
  for (const auto& message : batch)
    scripts.push_back(program_of(std::get<vm::EvaluateScript>(std::get<msg::Webview>(message).request)));
  const auto dir = std::filesystem::temp_directory_path() / ("kestu-joined-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "page.js";
  {
    std::ofstream out(file);
    out << "const seen = { callbacks: [], events: [], failures: [] };\n"
           "globalThis.window = globalThis;\n"
           "window.__KESTU_INTERNALS__ = { runCallback: (id, value) => seen.callbacks.push([id, value]),\n"
           "  invoke: () => new Promise(() => {}) };\n"
           "window.__internal_unstable_listeners_function_id__ = (deliveries) =>\n"
           "  seen.events.push(...deliveries);\n"
           "console.error = () => {};\n"
           "for (const script of " << scripts.dump() << ") {\n"
           "  try { (0, eval)(script) } catch (e) { seen.failures.push(e.name) }\n"
           "}\n"
           "process.stdout.write(JSON.stringify(seen));\n";
  }
  std::string output;
  if (FILE* pipe = ::popen((std::string(KESTU_NODE) + " " + file.string()).c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  return json::parse(output, nullptr, false);
}

TEST(JoinedScripts, AScriptThatCannotParseFailsAloneAndTrickyPayloadsArriveIntact) {
  if (std::string(KESTU_NODE).empty()) GTEST_SKIP() << "node is not installed";
  // Texts that end a script element, end a line in old engines, or end a quoted literal.
  const json tricky = {"</script><script>alert(1)</script>", "line\u2028separator\u2029paragraph",
                       "quotes ' \" ` and \\ backslash", "${template}"};
  json big = json::array();
  while (big.dump().size() <= 10240) big.push_back(tricky);

  std::deque<Message> batch;
  auto queue = [&](std::string script, bool joinable) -> kestu::Result<> {
    batch.push_back(msg::Webview{1, 2, vm::EvaluateScript{std::move(script), joinable}});
    return {};
  };
  const PageEndpoint page{"main", [&](PageScript script) -> kestu::Result<> {
                            batch.push_back(msg::Webview{1, 2, vm::EvaluateScript{std::move(script.text), script.joinable,
                                                                                  {}, script.call}});
                            return {};
                          }};
  auto parked = std::make_shared<ChannelDataIpcQueue>();
  const auto answer = Channel::callback_channel(7, parked, runtime::PageId{2, 0}, queue);
  ASSERT_TRUE(answer.send(*InvokeResponseBody::serialize(tricky)));
  // Handed over ready-made and cut short: this one cannot parse.
  ASSERT_TRUE(answer.send(InvokeResponseBody::json(R"({"cut": "sh)")));
  ASSERT_TRUE(answer.send_json(tricky[2]));

  Listeners bus([&] { return std::vector<PageEndpoint>{page}; });
  ASSERT_TRUE(bus.listen_js(page, {}, "kestu://tricky", EventTarget::any(), 5));
  ASSERT_TRUE(bus.emit("kestu://tricky", tricky));

  // A page that can no longer fetch gets a large answer written into the script, as a parse
  // call on a quoted literal.
  for (const auto& response : {ipc::respond_json(big), ipc::InvokeResponse::err(tricky[1])}) {
    auto script = std::get<ipc::EvaluateScript>(ipc::post_message_answer(response, false, {8}, {9}));
    ASSERT_TRUE(queue(std::move(script.script), script.joinable));
  }
  ASSERT_EQ(batch.size(), 7U);

  join_queued_scripts(batch);
  const json seen = run_in_node(batch);
  ASSERT_TRUE(seen.is_object()) << "node gave no answer";
  EXPECT_EQ(seen["failures"], json::array({"SyntaxError"}));
  EXPECT_EQ(seen["callbacks"], json::array({json::array({7, tricky}), json::array({7, tricky[2]}),
                                            json::array({8, big}), json::array({9, tricky[1]})}));
  ASSERT_EQ(seen["events"].size(), 1U);
  EXPECT_EQ(seen["events"][0][1], tricky);
}

}  // namespace
}  // namespace kestu::runtime
