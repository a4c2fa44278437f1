// Request bodies are read by asynchronous reads on the main loop, and refused past the limit
// (lowered here; the product's is kMaxRequestBody) without holding more than the limit.
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kestu/ipc/request_body.hpp"
#include "support/async_only_stream.hpp"

namespace kestu::ipc {
namespace {

using BodyOutcome = std::expected<std::vector<std::uint8_t>, std::string>;

std::vector<std::uint8_t> body_pattern(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return out;
}

GInputStream* memory_stream(const std::vector<std::uint8_t>& bytes) {
  GBytes* b = g_bytes_new(bytes.data(), bytes.size());
  GInputStream* s = g_memory_input_stream_new_from_bytes(b);
  g_bytes_unref(b);
  return s;
}

// Starts the read on a private loop context and turns it until the answer comes.
BodyOutcome read_body(GInputStream* stream, std::size_t limit, std::optional<std::uint64_t> declared = std::nullopt) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::optional<BodyOutcome> got;
  read_body_async(stream, limit, declared, [&](BodyOutcome o) { got = std::move(o); });
  g_object_unref(stream);  // the reader holds its own reference
  // Nothing is read, nor answered, before the loop turns.
  EXPECT_FALSE(got);
  while (!got) g_main_context_iteration(context, TRUE);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return std::move(*got);
}

TEST(RequestBody, ReadsUpToTheLimitAndRefusesPastIt) {
  const std::size_t limit = std::size_t{3} << 20;
  const struct {
    const char* name;
    std::size_t size;
    std::optional<std::uint64_t> declared;
    bool accepted;
  } cases[] = {
      {"empty", 0, std::nullopt, true},
      {"small", 300, std::nullopt, true},
      {"many chunks, exactly the limit", limit, std::nullopt, true},
      {"one byte past the limit", limit + 1, std::nullopt, false},
      {"declared length matches", 300, 300, true},
      // A declared length is a hint for the buffer; what arrives is what counts.
      {"declared length too short", 300, 10, true},
      {"declared over the limit", 10, limit + 1, false},
  };
  for (const auto& c : cases) {
    const auto bytes = body_pattern(c.size);
    const BodyOutcome out = read_body(memory_stream(bytes), limit, c.declared);
    if (c.accepted) {
      ASSERT_TRUE(out) << c.name << ": " << out.error();
      EXPECT_EQ(*out, bytes) << c.name;
    } else {
      ASSERT_FALSE(out) << c.name;
      EXPECT_EQ(out.error(), "request body is larger than 3145728 bytes") << c.name;
    }
  }
}

// A stream that cannot be polled is read with asynchronous reads instead, to the same
// outcomes. Its reads complete on the loop (a file's would run on GLib's thread pool).
TEST(RequestBody, StreamThatCannotBePolledIsReadAlike) {
  const std::size_t limit = std::size_t{1} << 20;
  const struct {
    const char* name;
    std::size_t size;
    bool accepted;
  } cases[] = {{"empty", 0, true}, {"small", 300, true}, {"many chunks, exactly the limit", limit, true},
               {"one byte past the limit", limit + 1, false}};
  for (const auto& c : cases) {
    const auto bytes = body_pattern(c.size);
    GInputStream* stream = testing::async_only_stream_new(bytes);
    ASSERT_FALSE(G_IS_POLLABLE_INPUT_STREAM(stream));
    const BodyOutcome out = read_body(stream, limit);
    if (c.accepted) {
      ASSERT_TRUE(out) << c.name << ": " << out.error();
      EXPECT_EQ(*out, bytes) << c.name;
    } else {
      ASSERT_FALSE(out) << c.name;
      EXPECT_EQ(out.error(), "request body is larger than 1048576 bytes") << c.name;
    }
  }
}

// The eager reader answers before it returns whenever the body is all there, and otherwise
// as the asynchronous one does, to the same outcomes.
TEST(RequestBody, EagerReadAnswersAtOnceWhenTheBodyIsReady) {
  const std::size_t limit = std::size_t{1} << 20;
  const struct {
    const char* name;
    std::size_t size;
    bool pollable;
    std::optional<std::uint64_t> declared;
    bool accepted;
    bool at_once;
  } cases[] = {
      {"empty", 0, true, std::nullopt, true, true},
      {"small", 300, true, 300, true, true},
      {"many chunks, exactly the limit", limit, true, std::nullopt, true, true},
      {"one byte past the limit", limit + 1, true, std::nullopt, false, true},
      {"declared over the limit", 10, true, limit + 1, false, true},
      // Bytes that must be waited for come from the loop.
      {"cannot be polled", 300, false, std::nullopt, true, false},
      {"cannot be polled, past the limit", limit + 1, false, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    const auto bytes = body_pattern(c.size);
    GInputStream* stream = c.pollable ? memory_stream(bytes) : testing::async_only_stream_new(bytes);
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    std::optional<BodyOutcome> got;
    read_body_eagerly(stream, limit, c.declared, [&](BodyOutcome o) { got = std::move(o); });
    g_object_unref(stream);
    EXPECT_EQ(got.has_value(), c.at_once) << c.name;
    while (!got) g_main_context_iteration(context, TRUE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (c.accepted) {
      ASSERT_TRUE(*got) << c.name << ": " << got->error();
      EXPECT_EQ(**got, bytes) << c.name;
    } else {
      ASSERT_FALSE(*got) << c.name;
      EXPECT_EQ(got->error(), "request body is larger than 1048576 bytes") << c.name;
    }
  }
}

// A body without end (a page can stream one) is refused once the limit is passed. It comes
// through a socket, which the loop polls as it polls a web process's stream; a file such as
// /dev/zero would be read on GLib's thread pool instead.
TEST(RequestBody, EndlessBodyIsRefusedAtTheLimit) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  std::thread writer([fd = fds[1]] {
    static const char zeros[65536] = {};
    while (::send(fd, zeros, sizeof zeros, MSG_NOSIGNAL) > 0) {
    }
    ::close(fd);
  });
  // The stream closes the reading end when the reader lets it go, which ends the writer.
  const BodyOutcome out = read_body(g_unix_input_stream_new(fds[0], TRUE), std::size_t{16} << 20);
  writer.join();
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "request body is larger than 16777216 bytes");
}

TEST(RequestBody, FailedReadIsRefused) {
  GInputStream* stream = memory_stream(body_pattern(10));
  g_input_stream_close(stream, nullptr, nullptr);
  const BodyOutcome out = read_body(stream, 100);
  ASSERT_FALSE(out);
  EXPECT_TRUE(out.error().starts_with("failed to read the request body: ")) << out.error();
}

TEST(RequestBody, DeclaredLength) {
  const struct {
    std::optional<std::string> header;
    std::optional<std::uint64_t> length;
  } cases[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},   {"0", 0},           {"8388608", 8388608},
      {"+5", std::nullopt},         {"5 ", std::nullopt}, {"-1", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(declared_body_length(c.header ? &*c.header : nullptr), c.length) << c.header.value_or("(none)");
}

}  // namespace
}  // namespace kestu::ipc
