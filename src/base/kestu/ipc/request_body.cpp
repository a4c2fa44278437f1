#include "kestu/ipc/request_body.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>

#include "kestu/util/glib.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::ipc {

namespace {

// Reads start small (most calls are a few hundred bytes) and grow while they come back full, so
// that a large body takes few turns of the main loop and no turn holds it for long. A first
// chunk this small is one malloc serves from its small bins, the cheapest it has.
constexpr std::size_t kFirstChunk = 512;
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

std::string too_large(std::size_t limit) { return fmt::format("request body is larger than {} bytes", limit); }

// Each read lands in `chunk`, left uninitialised, and only what arrived is appended to the body:
// sizing the body itself for a read would zero-fill room that a body of a few bytes never uses
// (and its end is only seen by one more read, which would ask for more room still).
struct Reader {
  Reader(GInputStream* s, std::size_t l, BodyRead d)
      : stream(util::GObjectPtr<GInputStream>::ref(s)), limit(l), done(std::move(d)) {
    if (G_IS_POLLABLE_INPUT_STREAM(s) && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(s)))
      pollable = G_POLLABLE_INPUT_STREAM(s);
  }

  util::GObjectPtr<GInputStream> stream;
  // The same stream when it can be read without waiting and polled for more: WebKit's bodies
  // and sockets. Those are read as far as they are ready in one turn of the loop, which spares
  // a call's body of a few bytes the task and the turn each asynchronous read costs.
  GPollableInputStream* pollable = nullptr;
  std::size_t limit;
  BodyRead done;
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<std::uint8_t[]> chunk;
  std::size_t chunk_size = 0;
  std::size_t next_chunk = kFirstChunk;
};

// The room of the next read; one byte past the limit is room enough to see that it was passed.
std::size_t next_read(Reader& reader) {
  const std::size_t want = std::min(reader.next_chunk, reader.limit + 1 - reader.bytes.size());
  if (reader.chunk_size < want) {
    reader.chunk.reset();  // the smaller chunk goes before the larger one is taken
    reader.chunk = std::make_unique_for_overwrite<std::uint8_t[]>(want);
    reader.chunk_size = want;
  }
  return want;
}

// Takes a read's outcome; answers whether the body goes on. A short read had all there was
// for now, and the end is usually next, so only full reads grow the chunk.
bool took(Reader& reader, gssize n, const util::GErrorPtr& error) {
  if (n < 0) {
    reader.done(std::unexpected(
        fmt::format("failed to read the request body: {}", util::message_of(error, "unknown error"))));
    return false;
  }
  if (n == 0) {
    reader.done(std::move(reader.bytes));
    return false;
  }
  if (reader.bytes.size() + static_cast<std::size_t>(n) > reader.limit) {
    reader.done(std::unexpected(too_large(reader.limit)));
    return false;
  }
  reader.bytes.insert(reader.bytes.end(), reader.chunk.get(), reader.chunk.get() + n);
  if (static_cast<std::size_t>(n) == reader.chunk_size) reader.next_chunk = std::min(reader.next_chunk * 2, kLargestChunk);
  return true;
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) noexcept;
void read_ready(std::unique_ptr<Reader> reader);

void read_more(std::unique_ptr<Reader> reader) {
  const std::size_t want = next_read(*reader);
  Reader* r = reader.release();
  g_input_stream_read_async(r->stream.get(), r->chunk.get(), want, G_PRIORITY_DEFAULT, nullptr, &on_read, r);
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Reader> reader(static_cast<Reader*>(data));
  // A reader dropped by a throw drops its callback, whose owner answers for an unfinished call.
  util::guarded("reading a request body", [&] {
    util::GErrorPtr error;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (took(*reader, n, error)) read_more(std::move(reader));
  });
}

// Runs `reader` on from the loop, on its next turn.
void resume_when_idle(std::unique_ptr<Reader> reader) {
  const util::GSourcePtr idle(g_idle_source_new());
  g_source_set_callback(
      idle.get(),
      [](gpointer data) noexcept -> gboolean {
        std::unique_ptr<Reader> r(static_cast<Reader*>(data));
        util::guarded("reading a request body", [&] { read_ready(std::move(r)); });
        return G_SOURCE_REMOVE;
      },
      reader.release(), nullptr);
  g_source_attach(idle.get(), g_main_context_get_thread_default());
}

// Runs `reader` on once the stream has more.
void resume_when_readable(std::unique_ptr<Reader> reader) {
  const util::GSourcePtr source(g_pollable_input_stream_create_source(reader->pollable, nullptr));
  const GPollableSourceFunc ready = [](GObject*, gpointer data) noexcept -> gboolean {
    std::unique_ptr<Reader> r(static_cast<Reader*>(data));
    util::guarded("reading a request body", [&] { read_ready(std::move(r)); });
    return G_SOURCE_REMOVE;
  };
  g_source_set_callback(source.get(), G_SOURCE_FUNC(ready), reader.release(), nullptr);
  g_source_attach(source.get(), g_main_context_get_thread_default());
}

// Reads what the stream has ready, at most about a largest chunk in one turn of the loop.
void read_ready(std::unique_ptr<Reader> reader) {
  for (std::size_t this_turn = 0; this_turn < kLargestChunk;) {
    const std::size_t want = next_read(*reader);
    util::GErrorPtr error;
    // Marked pending as GIO's own reads are, which refuses a closed stream or one in use.
    gssize n = -1;
    if (g_input_stream_set_pending(reader->stream.get(), error.out())) {
      n = g_pollable_input_stream_read_nonblocking(reader->pollable, reader->chunk.get(), want, nullptr, error.out());
      g_input_stream_clear_pending(reader->stream.get());
    }
    if (n < 0 && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK))
      return resume_when_readable(std::move(reader));
    if (!took(*reader, n, error)) return;
    this_turn += static_cast<std::size_t>(n);
  }
  resume_when_idle(std::move(reader));
}

}  // namespace

void read_body_async(GInputStream* stream, std::size_t limit, std::optional<std::uint64_t> declared_length,
                     BodyRead done) {
  auto reader = std::make_unique<Reader>(stream, limit, std::move(done));
  if (declared_length && *declared_length > limit) {
    // Refused without reading, still from the loop, as every other answer comes.
    const util::GSourcePtr idle(g_idle_source_new());
    g_source_set_callback(
        idle.get(),
        [](gpointer data) noexcept -> gboolean {
          std::unique_ptr<Reader> r(static_cast<Reader*>(data));
          util::guarded("refusing a request body", [&] { r->done(std::unexpected(too_large(r->limit))); });
          return G_SOURCE_REMOVE;
        },
        reader.release(), nullptr);
    g_source_attach(idle.get(), g_main_context_get_thread_default());
    return;
  }
  if (declared_length) reader->bytes.reserve(static_cast<std::size_t>(*declared_length));
  // Even a body that is all there already is read from the loop, so that `done` never runs
  // before this returns.
  if (reader->pollable) return resume_when_idle(std::move(reader));
  read_more(std::move(reader));
}

void read_body_eagerly(GInputStream* stream, std::size_t limit, std::optional<std::uint64_t> declared_length,
                       BodyRead done) {
  auto reader = std::make_unique<Reader>(stream, limit, std::move(done));
  if (declared_length && *declared_length > limit) return reader->done(std::unexpected(too_large(limit)));
  if (declared_length) reader->bytes.reserve(static_cast<std::size_t>(*declared_length));
  if (reader->pollable) return read_ready(std::move(reader));
  read_more(std::move(reader));
}

std::optional<std::uint64_t> declared_body_length(const std::string* content_length) {
  if (!content_length || content_length->empty()) return std::nullopt;
  std::uint64_t n = 0;
  const char* end = content_length->data() + content_length->size();
  const auto [at, ec] = std::from_chars(content_length->data(), end, n);
  if (ec != std::errc{} || at != end) return std::nullopt;
  return n;
}

}  // namespace kestu::ipc
