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
// chunk under 64 KiB also keeps its free from making malloc consolidate its free lists on every
// call.
constexpr std::size_t kFirstChunk = std::size_t{16} << 10;
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

std::string too_large(std::size_t limit) { return fmt::format("request body is larger than {} bytes", limit); }

// Each read lands in `chunk`, left uninitialised, and only what arrived is appended to the body:
// sizing the body itself for a read would zero-fill room that a body of a few bytes never uses
// (and its end is only seen by one more read, which would ask for more room still).
struct Reader {
  Reader(GInputStream* s, std::size_t l, BodyRead d)
      : stream(util::GObjectPtr<GInputStream>::ref(s)), limit(l), done(std::move(d)) {}

  util::GObjectPtr<GInputStream> stream;
  std::size_t limit;
  BodyRead done;
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<std::uint8_t[]> chunk;
  std::size_t chunk_size = 0;
  std::size_t next_chunk = kFirstChunk;
};

void on_read(GObject* source, GAsyncResult* result, gpointer data) noexcept;

// Asks for the next chunk; one byte past the limit is room enough to see that it was passed.
void read_more(std::unique_ptr<Reader> reader) {
  const std::size_t want = std::min(reader->next_chunk, reader->limit + 1 - reader->bytes.size());
  if (reader->chunk_size < want) {
    reader->chunk.reset();  // the smaller chunk goes before the larger one is taken
    reader->chunk = std::make_unique_for_overwrite<std::uint8_t[]>(want);
    reader->chunk_size = want;
  }
  Reader* r = reader.release();
  g_input_stream_read_async(r->stream.get(), r->chunk.get(), want, G_PRIORITY_DEFAULT, nullptr, &on_read, r);
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Reader> reader(static_cast<Reader*>(data));
  // A reader dropped by a throw drops its callback, whose owner answers for an unfinished call.
  util::guarded("reading a request body", [&] {
    util::GErrorPtr error;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (n < 0) {
      std::string text = fmt::format("failed to read the request body: {}", util::message_of(error, "unknown error"));
      return reader->done(std::unexpected(std::move(text)));
    }
    if (n == 0) return reader->done(std::move(reader->bytes));
    if (reader->bytes.size() + static_cast<std::size_t>(n) > reader->limit)
      return reader->done(std::unexpected(too_large(reader->limit)));
    reader->bytes.insert(reader->bytes.end(), reader->chunk.get(), reader->chunk.get() + n);
    // A read that came back short had all there was for now: the end is usually next.
    if (static_cast<std::size_t>(n) == reader->chunk_size)
      reader->next_chunk = std::min(reader->next_chunk * 2, kLargestChunk);
    read_more(std::move(reader));
  });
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
