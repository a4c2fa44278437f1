#include "kestu/manager/webview_endpoints.hpp"

#include "kestu/desktop/messages.hpp"

namespace kestu {

PageEndpoint page_endpoint(const Webview& webview, std::optional<std::uint64_t> page) {
  return PageEndpoint{webview.label(),
                      [dispatcher = webview.dispatcher(), page](PageScript script) -> Result<> {
                        return from_runtime(dispatcher.set(
                            runtime::vm::EvaluateScript{std::move(script.text), script.joinable, page, script.call}));
                      }};
}

std::vector<PageEndpoint> page_endpoints(const std::vector<Webview>& webviews) {
  std::vector<PageEndpoint> out;
  out.reserve(webviews.size());
  for (const auto& webview : webviews) out.push_back(page_endpoint(webview));
  return out;
}

}  // namespace kestu
