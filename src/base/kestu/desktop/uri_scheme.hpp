#pragma once
// Custom URI schemes as handlers see them: one request in, one answer out, from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestu/util/unique_function.hpp"

namespace kestu {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string uri;
  HttpHeaders headers;
  std::vector<std::uint8_t> body;
};

struct HttpResponse {
  std::uint16_t status = 200;
  HttpHeaders headers;
  std::vector<std::uint8_t> body;
};

// Answers one request. The first call wins; later calls are ignored. Dropping a responder that
// never answered finishes the request with an error, so WebKit never waits forever.
class UriSchemeResponder {
 public:
  using Sink = util::UniqueFunction<void(std::optional<HttpResponse>)>;
  // The sink receives the one answer, or std::nullopt when the responder is dropped unanswered.
  static UriSchemeResponder with_sink(Sink sink) { return UriSchemeResponder(std::make_shared<State>(std::move(sink))); }

  // Only the first answer over all copies reaches the sink.
  void respond(HttpResponse response) const { state_->finish(std::move(response)); }

 private:
  struct State {
    explicit State(Sink s) : sink(std::move(s)) {}
    ~State() { finish(std::nullopt); }
    void finish(std::optional<HttpResponse> response) {
      if (done.exchange(true)) return;
      auto s = std::move(sink);
      if (s) s(std::move(response));
    }
    std::atomic<bool> done{false};
    Sink sink;
  };
  explicit UriSchemeResponder(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Receives the web view's label, the request and the responder.
using UriSchemeHandler = std::function<void(const std::string& webview_label, HttpRequest, UriSchemeResponder)>;

}  // namespace kestu
