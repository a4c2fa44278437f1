/*
 * Checks the shortcut that reads an IPC message without the general JSON parser.
 * scan_plain_message either returns a complete message or declines, giving no reason, and
 * parse_message_fully is the reference it is measured against. One table holds texts the shortcut
 * must take with the same result, another those it must decline. The last test compares
 * parse_message with the full parser, including the error texts. Declining costs only speed,
 * whereas accepting a text the parser reads differently would change behaviour.
 */
#include <gtest/gtest.h>

#include <string>

#include "kestu/ipc/message_scan.hpp"

namespace kestu::ipc {
namespace {

using Json = nlohmann::json;

// Compares member by member, so a member added to Message goes unchecked by these tests until it
// is added here as well.
bool same(const Message& a, const Message& b) {
  return a.cmd == b.cmd && a.callback == b.callback && a.error == b.error && a.payload == b.payload &&
         a.options.headers == b.options.headers &&
         a.options.custom_protocol_ipc_blocked == b.options.custom_protocol_ipc_blocked && a.invoke_key == b.invoke_key;
}

// What the bridge writes: the shortcut takes it and reads it as the general parser does.
TEST(ScanPlainMessage, TakesTheBridgesMessagesAsTheParserReadsThem) {
  // Entries on two lines rely on adjacent literals being joined, so a comma between the halves
  // would split one message into two broken texts. The rows vary the order of members, white
  // space, a leading byte order mark, options that are absent, null or empty, and callback numbers
  // from 0 up to 4294967295. The string value holding ]} shows that brackets inside strings must
  // not count towards the nesting.
  const char* texts[] = {
      R"({"cmd":"greet","callback":3735928559,"error":1,"options":{"customProtocolIpcBlocked":true},)"
      R"("payload":{"name":"n1"},"__KESTU_INVOKE_KEY__":"k3y-AZ_09"})",
      R"({"cmd":"plugin:event|listen","callback":0,"error":4294967295,"options":{"customProtocolIpcBlocked":false},)"
      R"("payload":{"event":"a\"b","handler":7,"nested":[{"x":"]}"},[]]},"__KESTU_INVOKE_KEY__":"k"})",
      "\xEF\xBB\xBF { \"cmd\" : \"c\" ,\n\t\"callback\":1,\"error\":2,\"payload\":[3],\"__KESTU_INVOKE_KEY__\":\"k\" } \r\n",
      R"({"cmd":"c","callback":1,"error":2,"payload":"text \u00e9","options":null,"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":12.5e3,"options":{},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"__KESTU_INVOKE_KEY__":"k","payload":null,"error":2,"callback":1,"cmd":""})",
      // The page token the bridge sends with every posted call.
      R"({"cmd":"greet","callback":1,"error":2,"options":{"headers":{"Kestu-Page-Token":"0f9a"},)"
      R"("customProtocolIpcBlocked":true},"payload":{"name":"n"},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"options":{ "customProtocolIpcBlocked" : false , "headers" : { )"
      R"("Kestu-Page-Token" : "" } },"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
  };
  for (const char* text : texts) {
    auto plain = scan_plain_message(text);
    auto full = parse_message_fully(text);
    // The full parser is checked first, so a mistake in the table shows up with the parser's
    // message instead of looking like a refusal by the shortcut.
    ASSERT_TRUE(full) << text << ": " << full.error();
    ASSERT_TRUE(plain) << text;
    EXPECT_TRUE(same(*plain, *full)) << text;
  }
}

// Everything else is left to the parser, whether it accepts the text or words its fault.
TEST(ScanPlainMessage, LeavesEverythingElseToTheParser) {
  // The first rows are well-formed JSON the shortcut does not handle: the array form, unknown or
  // repeated members, escapes or non-ASCII bytes in cmd, and headers other than Kestu-Page-Token
  // in exactly that spelling. The later rows are faulty, and taking one would hide the error. In
  // {"a":[1}] the brackets balance by count but close in the wrong order, so counting alone is not
  // enough.
  const char* texts[] = {
      R"(["greet",1,2,{},null,"k"])",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k","extra":0})",
      R"({"cmd":"c","cmd":"d","callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c\u0041","callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
      "{\"cmd\":\"caf\xC3\xA9\",\"callback\":1,\"error\":2,\"payload\":{},\"__KESTU_INVOKE_KEY__\":\"k\"}",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"X-A":"b"}},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":[],"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"Kestu-Page-Token":"t","X-A":"b"}},)"
      R"("__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"kestu-page-token":"t"}},)"
      R"("__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"Kestu-Page-Token":"t\u0041"}},)"
      R"("__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"customProtocolIpcBlocked":1},)"
      R"("__KESTU_INVOKE_KEY__":"k"})",
      // Faults, each of which the parser words.
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"Kestu-Page-Token":7}},)"
      R"("__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"customProtocolIpcBlocked":truex},)"
      R"("__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{}})",
      R"({"cmd":"c","callback":-1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":01,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1.0,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":4294967296,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"a":tru},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"a":1,},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"a":[1}],"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":12abc,"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"} x)",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k",})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"unclosed":"x})",
      R"({"cmd":7,"callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
      "{}",
      "",
  };
  // Uses EXPECT so that one text wrongly taken does not keep the remaining rows from being tried.
  for (const char* text : texts) EXPECT_FALSE(scan_plain_message(text)) << text;
}

// The shortcut changes nothing a page can see: parse_message answers as the parser does.
TEST(ScanPlainMessage, ParseMessageAgreesWithTheParser) {
  // The first text has the plain form the shortcut takes. The other three are ones it declines, as
  // the table above shows, so both routes through parse_message are covered.
  const char* texts[] = {
      R"({"cmd":"greet","callback":1,"error":2,"options":{"customProtocolIpcBlocked":true},"payload":{"name":"x"},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"a":tru},"__KESTU_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"} x)",
      R"({"cmd":"c","callback":1.0,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})",
  };
  for (const char* text : texts) {
    auto got = parse_message(text);
    auto want = parse_message_fully(text);
    // Both must succeed or both fail before either is read further, since the branches below use
    // the value or the error of the two together.
    ASSERT_EQ(got.has_value(), want.has_value()) << text;
    if (got) {
      EXPECT_TRUE(same(*got, *want)) << text;
    } else {
      EXPECT_EQ(got.error(), want.error()) << text;
    }
  }
}

}  // namespace
}  // namespace kestu::ipc
