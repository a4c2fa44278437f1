/*
 * Turns web views into the pairs of label and script callback through which the event bus reaches
 * pages.
 */
#include "core/event/webview_endpoints.hpp"

#include "core/runtime/messages.hpp"

namespace kestu {

PageEndpoint page_endpoint(const Webview& webview) {
  // The callback captures its own dispatcher value and no reference to `webview`, so it does not
  // depend on that object staying in place.
  return PageEndpoint{webview.label(),
                      [dispatcher = webview.dispatcher()](PageScript script) -> Result<> {
                        return from_runtime(dispatcher.set(runtime::vm::EvaluateScript{
                            std::move(script.text), script.joinable, std::nullopt, script.call}));
                      }};
}

std::vector<PageEndpoint> page_endpoints(const std::vector<Webview>& webviews) {
  std::vector<PageEndpoint> out;
  out.reserve(webviews.size());
  for (const auto& webview : webviews) out.push_back(page_endpoint(webview));
  return out;
}

}  // namespace kestu
