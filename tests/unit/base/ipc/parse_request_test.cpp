/*
 * Checks how an HTTP request for a command is parsed into an invoke request or refused with an
 * error text. Cases start from one request that parses and change its headers, address or body, so
 * a different result can be traced to that change. Success cases compare the parsed parts; failure
 * cases compare the error text, which also fixes the order in which the parser makes its checks.
 * The helpers take the request by value and return the changed copy, so no case affects another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "kestu/ipc/scheme.hpp"

namespace kestu::ipc {
namespace {

using Json = nlohmann::json;

// Copies the characters without a terminator; a trailing zero byte would count as part of the
// body.
Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A request that parses; each case takes one thing away or changes it.
HttpRequest valid_request() {
  HttpRequest r;
  r.method = "POST";
  r.uri = "ipc://localhost/greet";
  r.headers.emplace_back("Content-Type", "application/json");
  r.headers.emplace_back("Kestu-Invoke-Key", "abcdefghij0123456789");
  r.headers.emplace_back("Origin", "kestu://localhost");
  // The two ids differ, so a parser that swapped callback and error would be caught.
  r.headers.emplace_back("Kestu-Callback", "11");
  r.headers.emplace_back("Kestu-Error", "12");
  r.body = bytes_of(R"({"name":"Ada"})");
  return r;
}

// Removes every header with one of the given names. Names are compared exactly, case included, so
// they must be spelled as in valid_request: a misspelt one removes nothing and the case would then
// test an intact request.
HttpRequest without(HttpRequest r, std::vector<std::string> names) {
  std::erase_if(r.headers, [&](const auto& h) { return std::find(names.begin(), names.end(), h.first) != names.end(); });
  return r;
}

// The cases need set_header to put the value in place of the old one: the parser reads the first
// of two equal names, so a second header added behind it would go unseen.
HttpRequest with(HttpRequest r, std::string name, std::string value) {
  set_header(r.headers, std::move(name), std::move(value));
  return r;
}

TEST(ParseInvokeRequest, ValidRequestKeepsEveryPart) {
  auto parsed = parse_invoke_request(valid_request());
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->cmd, "greet");
  EXPECT_EQ(parsed->callback, CallbackFn{11});
  EXPECT_EQ(parsed->error, CallbackFn{12});
  EXPECT_EQ(parsed->invoke_key, "abcdefghij0123456789");
  // The URL comes from the Origin header, while the command comes from the path of the request's
  // own address.
  EXPECT_EQ(parsed->url.to_string(), "kestu://localhost");
  ASSERT_TRUE(parsed->body.is_json());
  EXPECT_EQ(parsed->body.json(), Json({{"name", "Ada"}}));
  // The headers the parser has read are kept in the list too, in the order they were sent.
  EXPECT_EQ(parsed->headers, valid_request().headers);
}

struct ErrorCase {
  const char* name;
  HttpRequest request;
  const char* error;
};

// The cases with two faults pin the order: an unparsable content type is reported before a missing
// key, the key and the origin before the callback id, and a well-formed but unsupported content
// type only after the error id.
TEST(ParseInvokeRequest, FirstFailingStepGivesTheText) {
  // The escape ends at z, which is no hex digit, so this is three characters with a control
  // character in the middle.
  const std::string bad_ascii = "a\x01z";
  // Control characters (0x01, 0x02, 0x1b, 0x7f) make a value "not text". A value such as "-1" or
  // "seven" is text, so it gets past that check and fails as a number instead.
  const ErrorCase cases[] = {
      // The key is checked before the callback ids, so it wins when all three are missing.
      {"key missing before callbacks", without(valid_request(), {"Kestu-Invoke-Key", "Kestu-Callback", "Kestu-Error"}),
       "missing Kestu-Invoke-Key header"},
      {"key not text", with(valid_request(), "Kestu-Invoke-Key", "k\x7f"), "Kestu invoke key header value must be a string"},
      {"origin missing before callbacks", without(valid_request(), {"Origin", "Kestu-Callback"}), "missing Origin header"},
      {"origin not text", with(valid_request(), "Origin", bad_ascii), "Origin header value must be a string"},
      {"origin not a URL", with(valid_request(), "Origin", "null"), "Origin header is not a valid URL"},
      {"callback missing", without(valid_request(), {"Kestu-Callback"}), "missing Kestu-Callback header"},
      {"callback not text", with(valid_request(), "Kestu-Callback", "1\x02"), "Kestu callback header value must be a string"},
      {"callback not numeric", with(valid_request(), "Kestu-Callback", "seven"),
       "Kestu callback header value must be a numeric string"},
      {"error missing", without(valid_request(), {"Kestu-Error"}), "missing Kestu-Error header"},
      {"error not text", with(valid_request(), "Kestu-Error", "\x1b"), "Kestu error header value must be a string"},
      {"error not numeric", with(valid_request(), "Kestu-Error", "-1"), "Kestu error header value must be a numeric string"},
      {"unparsable content type before the key",
       without(with(valid_request(), "Content-Type", "application"), {"Kestu-Invoke-Key"}), "unknown content type"},
      {"content type with empty subtype", with(valid_request(), "Content-Type", "text/"), "unknown content type"},
      {"content type not implemented", with(valid_request(), "Content-Type", "text/plain"),
       "content type text/plain is not implemented"},
      {"content type with a parameter", with(valid_request(), "Content-Type", "application/json; charset=utf-8"),
       "content type application/json; charset=utf-8 is not implemented"},
      {"content type not implemented after the ids", without(with(valid_request(), "Content-Type", "text/plain"), {"Kestu-Error"}),
       "missing Kestu-Error header"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_invoke_request(c.request);
    // Stops the test here, since a request that parsed has no error to compare on the next line.
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error(), c.error) << c.name;
  }
}

// The reader finds the protocol's headers in one pass; what it takes must be what a lookup by
// name gives: any case of a name, the first of two, and names of the same length as another's.
TEST(ParseInvokeRequest, HeadersReadAsALookupByNameFindsThem) {
  // Puts the header in front, so the original becomes the second of the two and must be ignored.
  const auto prepend = [](HttpRequest r, std::string name, std::string value) {
    r.headers.insert(r.headers.begin(), {std::move(name), std::move(value)});
    return r;
  };
  // Adds a true duplicate at the end; set_header would not do, as the first value has to stay.
  const auto append = [](HttpRequest r, std::string name, std::string value) {
    r.headers.emplace_back(std::move(name), std::move(value));
    return r;
  };
  HttpRequest lower_case = valid_request();
  // Only the names are lowered; the values are compared exactly and must stay as sent.
  for (auto& [name, value] : lower_case.headers) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  // Content-Typo has the twelve characters of Content-Type and differs only in the last. Taken for
  // the content type, its text/plain would make the request fail.
  const std::pair<const char*, HttpRequest> cases[] = {
      {"as sent", valid_request()},
      {"lower-case names", lower_case},
      {"a second callback after the first", append(valid_request(), "Kestu-Callback", "99")},
      {"an earlier error id in upper case", prepend(valid_request(), "KESTU-ERROR", "7")},
      {"an earlier origin", prepend(valid_request(), "origin", "kestu://other")},
      {"an earlier key", prepend(valid_request(), "kestu-invoke-key", "the-first-key")},
      {"an earlier content type of bytes", prepend(valid_request(), "content-type", "application/octet-stream")},
      {"names of the same lengths", prepend(prepend(valid_request(), "Kestu-Callbak", "5"), "Content-Typo", "text/plain")},
  };
  for (const auto& [name, request] : cases) {
    auto parsed = parse_invoke_request(request);
    ASSERT_TRUE(parsed) << name << ": " << parsed.error();
    // The expected values are looked up in the same request, so each case compares two ways of
    // reading the headers and needs no constants of its own.
    EXPECT_EQ(parsed->invoke_key, *find_header(request.headers, "Kestu-Invoke-Key")) << name;
    EXPECT_EQ(parsed->url.to_string(), *find_header(request.headers, "Origin")) << name;
    // Comparing ids as text works because the ids here are plain decimals; "+7" would come back as
    // "7".
    EXPECT_EQ(std::to_string(parsed->callback.id), *find_header(request.headers, "Kestu-Callback")) << name;
    EXPECT_EQ(std::to_string(parsed->error.id), *find_header(request.headers, "Kestu-Error")) << name;
    EXPECT_EQ(parsed->body.is_json(), *find_header(request.headers, "Content-Type") == "application/json") << name;
    EXPECT_EQ(parsed->headers, request.headers) << name;
  }
}

// One leading plus is allowed; a minus, a second sign, spaces and a hex prefix are not. 4294967295
// is the largest 32-bit value, and one more is refused instead of wrapping to 0.
TEST(ParseInvokeRequest, CallbackIdsAreUnsigned32BitDecimals) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> id;
  } cases[] = {
      {"7", 7u},          {"+7", 7u},           {"0", 0u},          {"4294967295", 4294967295u},
      {"-7", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt}, {"4294967296", std::nullopt},
      {"++7", std::nullopt}, {" 7", std::nullopt}, {"7 ", std::nullopt}, {"0x7", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    for (const char* header : {"Kestu-Callback", "Kestu-Error"}) {
      auto parsed = parse_invoke_request(with(valid_request(), header, c.text));
      if (c.id) {
        ASSERT_TRUE(parsed) << header << " " << c.text << ": " << parsed.error();
        // Picks the id whose header was changed; the other one keeps its 11 or 12 from
        // valid_request.
        const CallbackFn got = std::string_view(header) == "Kestu-Callback" ? parsed->callback : parsed->error;
        EXPECT_EQ(got, CallbackFn{*c.id}) << header << " " << c.text;
      } else {
        ASSERT_FALSE(parsed) << header << " '" << c.text << "'";
        // Only the ending is compared, because the text starts with the name of the header at
        // fault.
        EXPECT_TRUE(parsed.error().ends_with("header value must be a numeric string")) << parsed.error();
      }
    }
  }
}

TEST(ParseInvokeRequest, BodyFollowsTheContentType) {
  {
    auto r = valid_request();
    // An empty body under a JSON content type means an empty object, although an empty text is not
    // valid JSON.
    r.body.clear();
    auto parsed = parse_invoke_request(r);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->body.json(), Json::object());
  }
  {
    auto r = with(valid_request(), "Content-Type", "Application/JSON");
    auto parsed = parse_invoke_request(r);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->body.json()["name"], "Ada");
  }
  {
    auto r = valid_request();
    r.body = bytes_of("{\"name\":");
    auto parsed = parse_invoke_request(r);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find("parse error"), std::string::npos) << parsed.error();
  }
  // Raw bytes: the declared type, a missing header, and a header that is not text all mean
  // octet-stream; the bytes are kept exactly, JSON-looking or not.
  for (auto r : {with(valid_request(), "Content-Type", "application/octet-stream"), without(valid_request(), {"Content-Type"}),
                 with(valid_request(), "Content-Type", "application/json\x01")}) {
    // A zero byte, a byte that valid UTF-8 never contains and a lone brace: reading these as text
    // or JSON would cut, alter or refuse them.
    r.body = Bytes{0x00, 0xff, '{'};
    auto parsed = parse_invoke_request(r);
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_TRUE(parsed->body.is_raw());
    EXPECT_EQ(parsed->body.bytes(), (Bytes{0x00, 0xff, '{'}));
  }
}

// The query and fragment are cut off and the leading slash dropped. Decoding does not split the
// path again, so %2F gives a slash inside the command. A percent sign without two hex digits stays
// as it is, and a decoded byte that is not UTF-8 becomes U+FFFD, the bytes EF BF BD.
TEST(ParseInvokeRequest, CommandIsThePercentDecodedPath) {
  const struct {
    const char* uri;
    // The expected text with U+FFFD is written as two literals because the b of "byte" is a hex
    // digit and would otherwise be read as part of the escape before it.
    const char* command;
  } cases[] = {
      {"ipc://localhost/plugin%3Aevent%7Clisten", "plugin:event|listen"},
      {"ipc://localhost/greet?x=1#y", "greet"},
      {"ipc://localhost/a%2Fb", "a/b"},
      {"ipc://localhost/100%", "100%"},
      {"ipc://localhost/%zz", "%zz"},
      {"ipc://localhost/caf%C3%A9", "caf\xC3\xA9"},
      {"ipc://localhost/bad%FFbyte", "bad\xEF\xBF\xBD" "byte"},
      {"ipc://localhost", ""},
      {"ipc://localhost/", ""},
  };
  for (const auto& c : cases) {
    auto r = valid_request();
    r.uri = c.uri;
    auto parsed = parse_invoke_request(r);
    // An address with no path parses as well and gives an empty command.
    ASSERT_TRUE(parsed) << c.uri;
    EXPECT_EQ(parsed->cmd, c.command) << c.uri;
  }
}

}  // namespace
}  // namespace kestu::ipc
