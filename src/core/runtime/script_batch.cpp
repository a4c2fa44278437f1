#include "core/runtime/script_batch.hpp"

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
    std::size_t size = 0;
    for (std::size_t k = i; k < end; ++k) size += joinable(batch[k])->script.size() + kOpen.size() + kClose.size();
    std::string joined;
    joined.reserve(size);
    for (std::size_t k = i; k < end; ++k) {
      joined += kOpen;
      joined += joinable(batch[k])->script;
      joined += kClose;
    }
    auto& head = std::get<msg::Webview>(batch[i]);
    const auto page = first->page;
    out.push_back(msg::Webview{head.window_id, head.webview_id, vm::EvaluateScript{std::move(joined), true, page}});
    i = end;
  }
  batch.swap(out);
}

}  // namespace kestu::runtime
