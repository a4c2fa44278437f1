#pragma once
// The body of a custom-scheme request, read from WebKit's stream on the main loop (never by
// blocking reads) and refused past a limit, before any handler sees the request.
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "kestu/util/unique_function.hpp"

namespace kestu::ipc {

// The largest request body any custom scheme takes: 512 MiB. The largest legitimate calls are
// far below it (raw byte bodies of a few MiB; a channel's large messages are fetched, not
// sent), and a page cannot make the process hold more than this much for one request.
inline constexpr std::size_t kMaxRequestBody = std::size_t{512} << 20;

// The bytes, or the text a refused body is answered with.
using BodyRead = util::UniqueFunction<void(std::expected<std::vector<std::uint8_t>, std::string>)>;

// Reads `stream` to its end on the thread-default main context, never waiting (non-blocking
// reads of a stream that can be polled, asynchronous reads of any other), and calls `done`
// once, from that context and never before this returns: with the bytes, or with the refusal
// when more than `limit` bytes arrive (at most limit + 1 are ever read), when the declared
// length is already over the limit (nothing is read then), or when a read fails.
// Takes its own reference to the stream.
void read_body_async(GInputStream* stream, std::size_t limit, std::optional<std::uint64_t> declared_length,
                     BodyRead done);

// The same, for a caller that may be answered at once: what the stream has ready is read
// before this returns, and a body that is all there (a call's, which WebKit holds in memory)
// is answered before this returns too, without waiting for a turn of the loop. The rest of a
// body comes as read_body_async's does.
void read_body_eagerly(GInputStream* stream, std::size_t limit, std::optional<std::uint64_t> declared_length,
                       BodyRead done);

// The declared length of a request body: its Content-Length header as a plain decimal number.
[[nodiscard]] std::optional<std::uint64_t> declared_body_length(const std::string* content_length);

}  // namespace kestu::ipc
