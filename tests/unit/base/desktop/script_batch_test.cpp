#include "kestu/desktop/script_batch.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestu::runtime {
namespace {

// A queue written as words: "a:x" is a joinable script "x" for web view a, "a!x" one that is
// not joinable, "a=x" a joinable call of page function f with element x, "a~x" one that is not
// joinable, "a#x" a joinable call of function g, "T" any other message. The result reads the
// same way: a joined evaluation as "a:" and its parts, each in a try block of its own, as
// "x|f(1,2)"; one that is a single call with no try block as "a=f(1,2)".
std::deque<Message> queue_of(const std::vector<std::string>& words) {
  std::deque<Message> out;
  for (const auto& w : words) {
    if (w == "T") {
      out.push_back(msg::Task{});
      continue;
    }
    const WebviewId id = w[0] == 'a' ? 1 : 2;
    const char kind = w[1];
    const std::string_view call = kind == '=' || kind == '~' ? "f" : kind == '#' ? "g" : "";
    out.push_back(
        msg::Webview{7, id, vm::EvaluateScript{w.substr(2), kind == ':' || kind == '=' || kind == '#', {}, call}});
  }
  return out;
}

// "f([1,2])" as "f(1,2)"; any other text as it is.
std::string part_of(const std::string& text) {
  for (const std::string call : {"f", "g"}) {
    if (text.starts_with(call + "([") && text.ends_with("])"))
      return call + "(" + text.substr(call.size() + 2, text.size() - call.size() - 4) + ")";
  }
  return text;
}

std::vector<std::string> words_of(const std::deque<Message>& queue) {
  std::vector<std::string> out;
  for (const auto& m : queue) {
    const auto* webview = std::get_if<msg::Webview>(&m);
    if (!webview) {
      out.push_back("T");
      continue;
    }
    const auto& script = std::get<vm::EvaluateScript>(webview->request);
    std::string word(1, webview->webview_id == 1 ? 'a' : 'b');
    if (!script.call.empty()) {
      // Untouched: a call is made into a program only when it is evaluated.
      word += script.call == "g" ? '#' : script.joinable ? '=' : '~';
      out.push_back(word + script.script);
      continue;
    }
    std::string text = script.script;
    // Reduce a joined script back to its parts, checking each sits in a try block of its own.
    if (text.starts_with("try {\n")) {
      std::string parts;
      std::size_t at = 0;
      while ((at = text.find("try {\n", at)) != std::string::npos) {
        const auto end = text.find("\n} catch (e) { console.error(e) }\n", at);
        EXPECT_NE(end, std::string::npos) << text;
        parts += (parts.empty() ? "" : "|") + part_of(text.substr(at + 6, end - at - 6));
        at = end;
      }
      text = parts;
    } else if (part_of(text) != text) {
      out.push_back(word + "=" + part_of(text));
      continue;
    }
    out.push_back(word + (script.joinable ? ":" : "!") + text);
  }
  return out;
}

TEST(JoinQueuedScripts, FoldsOnlyNeighboursForTheSameWebview) {
  struct Case {
    std::vector<std::string> in, out;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"a:1"}, {"a:1"}},
      {{"a:1", "a:2", "a:3"}, {"a:1|2|3"}},
      // Another web view, another message or a foreign script in between keeps the order.
      {{"a:1", "b:2", "a:3"}, {"a:1", "b:2", "a:3"}},
      {{"a:1", "a:2", "T", "a:3", "a:4"}, {"a:1|2", "T", "a:3|4"}},
      {{"a:1", "a!2", "a:3"}, {"a:1", "a!2", "a:3"}},
      {{"a!1", "a!2"}, {"a!1", "a!2"}},
      {{"b:1", "b:2", "a:3", "a:4"}, {"b:1|2", "a:3|4"}},
      // Neighbouring calls of one function become one call, with no try block when nothing
      // else shares the evaluation.
      {{"a=1"}, {"a=1"}},
      {{"a=1", "a=2", "a=3"}, {"a=f(1,2,3)"}},
      {{"a=1", "a=2", "b=3", "b=4"}, {"a=f(1,2)", "b=f(3,4)"}},
      {{"a=1", "a:x", "a=2", "a=3"}, {"a:f(1)|x|f(2,3)"}},
      {{"a=1", "a#2", "a=3"}, {"a:f(1)|g(2)|f(3)"}},
      // A call that may not be joined, or any other message, keeps its place between them.
      {{"a=1", "a~2", "a=3"}, {"a=1", "a~2", "a=3"}},
      {{"a=1", "a!x", "a=2", "a=3"}, {"a=1", "a!x", "a=f(2,3)"}},
      {{"a=1", "a=2", "T", "a=3", "a=4"}, {"a=f(1,2)", "T", "a=f(3,4)"}},
      {{"a=1", "b=2", "a=3"}, {"a=1", "b=2", "a=3"}},
  };
  for (const auto& c : cases) {
    auto queue = queue_of(c.in);
    join_queued_scripts(queue);
    EXPECT_EQ(words_of(queue), c.out) << ::testing::PrintToString(c.in);
  }
}

TEST(JoinQueuedScripts, ACallAloneIsItsFunctionAppliedToAListOfOne) {
  EXPECT_EQ(program_of(vm::EvaluateScript{"x = 1", true}), "x = 1");
  EXPECT_EQ(program_of(vm::EvaluateScript{R"(["e",null,[]])", false, {}, "f"}), R"(f([["e",null,[]]]))");
}

TEST(JoinQueuedScripts, KeepsTheWindowOfTheWebview) {
  std::deque<Message> queue;
  queue.push_back(msg::Webview{3, 1, vm::EvaluateScript{"x", true}});
  queue.push_back(msg::Webview{4, 1, vm::EvaluateScript{"y", true}});
  join_queued_scripts(queue);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(std::get<msg::Webview>(queue[1]).window_id, 4u);
}

// A script meant for one page of a web view never shares an evaluation with one for another
// page, or with one for any page: the joined script is dropped or run as one.
TEST(JoinQueuedScripts, JoinsOnlyScriptsForTheSamePage) {
  struct Case {
    std::vector<std::optional<std::uint64_t>> pages;
    std::vector<std::optional<std::uint64_t>> joined;  // the page of each evaluation left
  };
  const std::vector<Case> cases = {
      {{1, 1, 1}, {1}},
      {{1, 1, 2, 2}, {1, 2}},
      {{1, std::nullopt, 1}, {1, std::nullopt, 1}},
      {{std::nullopt, std::nullopt, 3}, {std::nullopt, 3}},
  };
  for (const auto& c : cases) {
    std::deque<Message> queue;
    for (const auto& page : c.pages) queue.push_back(msg::Webview{7, 1, vm::EvaluateScript{"x", true, page}});
    join_queued_scripts(queue);
    std::vector<std::optional<std::uint64_t>> got;
    for (const auto& m : queue) got.push_back(std::get<vm::EvaluateScript>(std::get<msg::Webview>(m).request).page);
    EXPECT_EQ(got, c.joined) << ::testing::PrintToString(c.pages);
  }
}

}  // namespace
}  // namespace kestu::runtime
