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

// Reads start small (most calls are a few hundred bytes) and grow, so that a large body takes
// few turns of the main loop and no turn holds it for long.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

std::string too_large(std::size_t limit) { return fmt::format("request body is larger than {} bytes", limit); }

struct Reader {
  Reader(GInputStream* s, std::size_t l, BodyRead d)
      : stream(util::GObjectPtr<GInputStream>::ref(s)), limit(l), done(std::move(d)) {}

  util::GObjectPtr<GInputStream> stream;
  std::size_t limit;
  BodyRead done;
  std::vector<std::uint8_t> bytes;
  std::size_t filled = 0;
  std::size_t chunk = kFirstChunk;
};

void on_read(GObject* source, GAsyncResult* result, gpointer data) noexcept;

// Asks for the next chunk; one byte past the limit is room enough to see that it was passed.
void read_more(std::unique_ptr<Reader> reader) {
  const std::size_t want = std::min(reader->chunk, reader->limit + 1 - reader->filled);
  if (reader->bytes.size() < reader->filled + want) reader->bytes.resize(reader->filled + want);
  Reader* r = reader.release();
  g_input_stream_read_async(r->stream.get(), r->bytes.data() + r->filled, want, G_PRIORITY_DEFAULT, nullptr, &on_read, r);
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
    if (n == 0) {
      reader->bytes.resize(reader->filled);
      return reader->done(std::move(reader->bytes));
    }
    reader->filled += static_cast<std::size_t>(n);
    if (reader->filled > reader->limit) return reader->done(std::unexpected(too_large(reader->limit)));
    reader->chunk = std::min(reader->chunk * 2, kLargestChunk);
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
