/*
 * Checks that a custom protocol request ends in one HTTP response, whatever stops or answers it:
 * its method, a parse error, a missing web view, the command's answer or the lack of one. run
 * passes the request to handle_scheme_request with a fake web view and records the call, the
 * response and the number of sends. It relies on the handler finishing before it returns; one test
 * keeps the responder instead and answers from another thread. The last test covers how command
 * results become responses.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "kestu/ipc/response.hpp"
#include "kestu/ipc/scheme.hpp"

namespace kestu::ipc {
namespace {

using Json = nlohmann::json;

// Copies by length, so zero bytes in a raw answer survive the comparison.
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Has no body, which under the JSON content type parses as an empty object. Tests that expect a
// failure spoil one part of it.
HttpRequest post_request() {
  HttpRequest r;
  r.method = "POST";
  r.uri = "ipc://localhost/greet";
  r.headers.emplace_back("Content-Type", "application/json");
  r.headers.emplace_back("Kestu-Invoke-Key", "key");
  r.headers.emplace_back("Origin", "kestu://localhost");
  r.headers.emplace_back("Kestu-Callback", "1");
  r.headers.emplace_back("Kestu-Error", "2");
  return r;
}

struct Outcome {
  std::optional<HttpResponse> response;
  // Counted apart from the response, since a second send would overwrite the first and go
  // unnoticed.
  int sends = 0;
  std::optional<InvokeRequest> invoked;
};

// Runs one request; the web view answers with `answer`, or is gone when `webview_alive` is false.
Outcome run(HttpRequest request, bool webview_alive, std::optional<InvokeResponse> answer) {
  // The callbacks write to this local by reference, so they must not be called after run has
  // returned.
  Outcome out;
  handle_scheme_request(
      std::move(request),
      [&]() -> RunInvoke {
        // An empty function is how the handler learns that the web view is gone.
        if (!webview_alive) return {};
        return [&](InvokeRequest req, InvokeResponder responder) {
          out.invoked = std::move(req);
          // With no answer given, the responder goes out of scope unused when this callback ends,
          // which is the released case tested further down.
          if (answer) responder(std::move(*answer));
        };
      },
      [&](HttpResponse response) {
        ++out.sends;
        out.response = std::move(response);
      });
  return out;
}

// A failed ASSERT leaves only this helper, and the calling test goes on. Kestu-Response has to be
// exposed because a browser hides headers outside its short default list from a script of another
// origin, and the page needs this one to tell success from error.
void expect_access_control(const HttpResponse& r) {
  ASSERT_NE(find_header(r.headers, "Access-Control-Allow-Origin"), nullptr);
  EXPECT_EQ(*find_header(r.headers, "Access-Control-Allow-Origin"), "*");
  ASSERT_NE(find_header(r.headers, "Access-Control-Expose-Headers"), nullptr);
  EXPECT_EQ(*find_header(r.headers, "Access-Control-Expose-Headers"), "Kestu-Response");
}

TEST(SchemeHandler, PlainAnswersWithoutACall) {
  const struct {
    const char* name;
    const char* method;
    bool alive;
    std::uint16_t status;
    const char* body;
  } cases[] = {
      {"options needs no web view", "OPTIONS", false, 200, ""},
      {"other method", "GET", true, 405, "only POST and OPTIONS are allowed"},
      {"methods are case-sensitive", "post", true, 405, "only POST and OPTIONS are allowed"},
      {"web view gone", "POST", false, 500, "failed to acquire webview reference"},
  };
  for (const auto& c : cases) {
    auto request = post_request();
    request.method = c.method;
    // An answer is ready in every case, so a call that wrongly went through would show up in the
    // response as well as in invoked.
    auto out = run(request, c.alive, InvokeResponse::ok(InvokeResponseBody::json("1")));
    ASSERT_EQ(out.sends, 1) << c.name;
    EXPECT_FALSE(out.invoked) << c.name;
    EXPECT_EQ(out.response->status, c.status) << c.name;
    EXPECT_EQ(text_of(out.response->body), c.body) << c.name;
    expect_access_control(*out.response);
    // The allowed request headers matter only to a browser's preflight, so they are expected on
    // OPTIONS and must be absent elsewhere.
    const std::string* allow_headers = find_header(out.response->headers, "Access-Control-Allow-Headers");
    EXPECT_EQ(allow_headers != nullptr, std::string_view(c.method) == "OPTIONS") << c.name;
    if (c.status != 200) {
      EXPECT_EQ(*find_header(out.response->headers, "Content-Type"), "text/plain") << c.name;
    }
  }
}

TEST(SchemeHandler, ParseFailureIs500WithTheText) {
  auto request = post_request();
  // A sign with no digits is text but not a number, so parsing fails at the callback id.
  set_header(request.headers, "Kestu-Callback", "+");
  auto out = run(request, true, std::nullopt);
  ASSERT_EQ(out.sends, 1);
  EXPECT_FALSE(out.invoked);
  EXPECT_EQ(out.response->status, 500);
  EXPECT_EQ(*find_header(out.response->headers, "Content-Type"), "text/plain");
  EXPECT_EQ(text_of(out.response->body), "Kestu callback header value must be a numeric string");
  expect_access_control(*out.response);
}

// A body refused before parsing (over the size limit) is answered exactly as a parse failure.
TEST(SchemeHandler, RefusedBodyIsAnsweredAsAParseFailure) {
  // Compares with a real parse failure instead of fixed values, so the two kinds of answer cannot
  // drift apart. Only the body differs, and it is the given text unchanged.
  auto request = post_request();
  set_header(request.headers, "Kestu-Callback", "+");
  auto parse_failure = run(request, true, std::nullopt);
  const HttpResponse refused = refused_request("request body is larger than 536870912 bytes");
  EXPECT_EQ(refused.status, parse_failure.response->status);
  EXPECT_EQ(refused.headers, parse_failure.response->headers);
  EXPECT_EQ(text_of(refused.body), "request body is larger than 536870912 bytes");
}

// A command's error also has status 200: the call itself was carried out, and Kestu-Response alone
// says whether the body is a result or an error.
TEST(SchemeHandler, AnswersOfTheCommand) {
  const struct {
    const char* name;
    InvokeResponse answer;
    const char* content_type;
    const char* kestu_response;
    // A std::string, unlike the other fields, because the raw case begins with a zero byte, where
    // a C string would end. Its length of 3 is given for the same reason.
    std::string body;
  } cases[] = {
      {"json success", InvokeResponse::ok(InvokeResponseBody::json(R"({"a":1})")), "application/json", "ok", R"({"a":1})"},
      {"raw success", InvokeResponse::ok(InvokeResponseBody::raw(Bytes{0, 1, 255})), "application/octet-stream", "ok",
       std::string("\0\1\xff", 3)},
      {"error", InvokeResponse::err(Json("Command x not found")), "application/json", "error", R"("Command x not found")"},
  };
  for (const auto& c : cases) {
    auto out = run(post_request(), true, c.answer);
    ASSERT_TRUE(out.invoked) << c.name;
    EXPECT_EQ(out.invoked->cmd, "greet");
    ASSERT_EQ(out.sends, 1) << c.name;
    EXPECT_EQ(out.response->status, 200) << c.name;
    EXPECT_EQ(*find_header(out.response->headers, "Content-Type"), c.content_type) << c.name;
    EXPECT_EQ(*find_header(out.response->headers, "Kestu-Response"), c.kestu_response) << c.name;
    EXPECT_EQ(text_of(out.response->body), c.body) << c.name;
    expect_access_control(*out.response);
  }
}

TEST(SchemeHandler, AnswerMayComeFromAWorkerThread) {
  // Keeps the responder alive after the handler returns, as a command still at work would.
  std::optional<InvokeResponder> kept;
  std::optional<HttpResponse> sent;
  handle_scheme_request(
      post_request(), [&]() -> RunInvoke { return [&](InvokeRequest, InvokeResponder r) { kept = std::move(r); }; },
      [&](HttpResponse response) { sent = std::move(response); });
  ASSERT_TRUE(kept);
  // Nothing may be sent while the responder is merely held.
  EXPECT_FALSE(sent);
  std::thread worker([&] { (*kept)(InvokeResponse::ok(InvokeResponseBody::json("\"late\""))); });
  // The join makes the worker's write to sent visible here, so no lock is needed.
  worker.join();
  ASSERT_TRUE(sent);
  EXPECT_EQ(text_of(sent->body), "\"late\"");
}

// Released unanswered (a wrong key, a dropped resolver): the request is finished, but with an
// answer the page neither settles nor takes for a blocked scheme to resend over postMessage.
TEST(SchemeHandler, ReleasedResponderFinishesWithTheUnansweredStatus) {
  auto out = run(post_request(), true, std::nullopt);
  EXPECT_TRUE(out.invoked);
  ASSERT_EQ(out.sends, 1);
  EXPECT_EQ(out.response->status, kUnansweredStatus);
  EXPECT_EQ(find_header(out.response->headers, "Kestu-Response"), nullptr);
  EXPECT_TRUE(out.response->body.empty());
  expect_access_control(*out.response);

  // A responder that answered is not answered again when it is released.
  auto answered = run(post_request(), true, InvokeResponse::ok(InvokeResponseBody::json("1")));
  // A count of 2 would mean that destroying the used responder had sent the unanswered status on
  // top of the answer.
  EXPECT_EQ(answered.sends, 1);
  EXPECT_EQ(answered.response->status, 200);
}

TEST(SchemeHandler, ErrorValueWithInvalidUtf8StillAnswers) {
  // 0xff is never valid in UTF-8, and the JSON library's default dump throws on it. The error must
  // still reach the page, so the byte is replaced by U+FFFD.
  auto out = run(post_request(), true, InvokeResponse::err(Json(std::string("bad\xff"))));
  ASSERT_EQ(out.sends, 1);
  EXPECT_EQ(*find_header(out.response->headers, "Kestu-Response"), "error");
  EXPECT_EQ(text_of(out.response->body), "\"bad\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace kestu::ipc

namespace kestu::ipc {
namespace {

TEST(Respond, CommandResultsBecomeResponses) {
  // Gives a marker for a failed response, so a wrong outcome shows up as a text mismatch and no
  // body is read from an error.
  const auto ok_text = [](const InvokeResponse& r) { return r.is_ok() ? r.body().json_text() : std::string("<error>"); };
  EXPECT_EQ(ok_text(respond(Result<nlohmann::json>(nlohmann::json{{"a", 1}}))), R"({"a":1})");
  // A command without a result still answers with valid JSON.
  EXPECT_EQ(ok_text(respond(Result<void>())), "null");

  const InvokeResponse failed = respond(Result<void>(fail(ErrorKind::WebviewNotFound)));
  ASSERT_FALSE(failed.is_ok());
  EXPECT_EQ(failed.error(), nlohmann::json("webview not found"));

  // A value that cannot be serialised answers with the serialiser's own message, unprefixed.
  const nlohmann::json bad = std::string("\xff");
  // The expected text is taken from the library at run time, so the test does not depend on its
  // exact wording.
  std::string serialiser_message;
  try {
    (void)bad.dump();
  } catch (const nlohmann::json::exception& e) {
    serialiser_message = e.what();
  }
  // Makes sure that dump really threw; otherwise the comparison below would be against an empty
  // text.
  ASSERT_FALSE(serialiser_message.empty());
  // Unlike an error value, a success value with bad UTF-8 is not repaired: the whole response
  // turns into an error.
  const InvokeResponse unserialisable = respond_json(bad);
  ASSERT_FALSE(unserialisable.is_ok());
  EXPECT_EQ(unserialisable.error(), nlohmann::json(serialiser_message));
}

}  // namespace
}  // namespace kestu::ipc
