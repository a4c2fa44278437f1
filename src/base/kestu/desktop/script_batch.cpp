#include "kestu/desktop/script_batch.hpp"

namespace kestu::runtime {

namespace {

constexpr std::string_view kOpen = "try {\n";
constexpr std::string_view kClose = "\n} catch (e) { console.error(e) }\n";

// The script of a joinable evaluation addressed to (window, webview), or null.
vm::EvaluateScript* joinable(Message& message, const msg::Webview* to = nullptr) {
  auto* webview = std::get_if<msg::Webview>(&message);
  if (!webview) return nullptr;
  if (to && (webview->window_id != to->window_id || webview->webview_id != to->webview_id)) return nullptr;
  auto* script = std::get_if<vm::EvaluateScript>(&webview->request);
  return script && script->joinable ? script : nullptr;
}

vm::EvaluateScript& script_at(std::deque<Message>& batch, std::size_t at) {
  return std::get<vm::EvaluateScript>(std::get<msg::Webview>(batch[at]).request);
}

// The end of the run of calls of one function that starts at `from`, or from + 1 for a script
// that is not a call.
std::size_t segment_end(std::deque<Message>& batch, std::size_t from, std::size_t end) {
  const std::string_view call = script_at(batch, from).call;
  std::size_t at = from + 1;
  if (call.empty()) return at;
  while (at < end && script_at(batch, at).call == call) ++at;
  return at;
}

// Scripts [from, end) of `batch`, all joinable, for one web view and page, as one program.
std::string joined_program(std::deque<Message>& batch, std::size_t from, std::size_t end) {
  std::size_t size = 0;
  for (std::size_t k = from; k < end; ++k) {
    const auto& script = script_at(batch, k);
    size += script.script.size() + script.call.size() + kOpen.size() + kClose.size() + 4;
  }
  std::string out;
  out.reserve(size);
  // No try block when the whole evaluation is one call: that is what lets the engine read it
  // as data.
  const bool guarded = segment_end(batch, from, end) != end || script_at(batch, from).call.empty();
  for (std::size_t k = from; k < end;) {
    const std::size_t next = segment_end(batch, k, end);
    if (guarded) out += kOpen;
    const auto& first = script_at(batch, k);
    if (first.call.empty()) {
      out += first.script;
    } else {
      out += first.call;
      out += "([";
      for (std::size_t e = k; e < next; ++e) {
        if (e > k) out += ',';
        out += script_at(batch, e).script;
      }
      out += "])";
    }
    if (guarded) out += kClose;
    k = next;
  }
  return out;
}

}  // namespace

void join_queued_scripts(std::deque<Message>& batch) {
  // Most batches hold nothing to join: leave them untouched rather than move every message.
  bool any = false;
  for (std::size_t i = 0; i + 1 < batch.size() && !any; ++i) {
    if (joinable(batch[i])) any = joinable(batch[i + 1], &std::get<msg::Webview>(batch[i])) != nullptr;
  }
  if (!any) return;
  std::deque<Message> out;
  for (std::size_t i = 0; i < batch.size();) {
    auto* first = joinable(batch[i]);
    std::size_t end = i + 1;
    if (first) {
      const auto& to = std::get<msg::Webview>(batch[i]);
      while (end < batch.size() && joinable(batch[end], &to) && joinable(batch[end])->page == first->page) ++end;
    }
    if (end - i < 2) {
      out.push_back(std::move(batch[i]));
      i = end;
      continue;
    }
    auto& head = std::get<msg::Webview>(batch[i]);
    const auto page = first->page;
    out.push_back(msg::Webview{head.window_id, head.webview_id,
                               vm::EvaluateScript{joined_program(batch, i, end), true, page}});
    i = end;
  }
  batch.swap(out);
}

std::string program_of(const vm::EvaluateScript& script) {
  if (script.call.empty()) return script.script;
  std::string out;
  out.reserve(script.call.size() + script.script.size() + 4);
  out += script.call;
  out += "([";
  out += script.script;
  out += "])";
  return out;
}

}  // namespace kestu::runtime
