#pragma once
// An input stream over bytes in memory that cannot be polled and whose asynchronous reads
// complete on the caller's main context, with no thread. GIO reads any other stream that
// cannot be polled (a file, a buffered stream) on its thread pool, whose own locking the
// thread sanitizer cannot see and reports as races; this one lets a test take the
// asynchronous path of a reader under every sanitizer.
#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kestu::testing {

struct AsyncOnlyStream {
  GInputStream parent;
  GBytes* bytes;
  gsize offset;
};

struct AsyncOnlyStreamClass {
  GInputStreamClass parent_class;
};

namespace async_only_stream_detail {

inline gpointer parent_class = nullptr;

inline AsyncOnlyStream* self(GInputStream* stream) { return reinterpret_cast<AsyncOnlyStream*>(stream); }

inline gssize take(GInputStream* stream, void* buffer, gsize count) {
  AsyncOnlyStream* s = self(stream);
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(s->bytes, &size));
  const gsize n = std::min(count, size - s->offset);
  if (n > 0) std::memcpy(buffer, data + s->offset, n);
  s->offset += n;
  return static_cast<gssize>(n);
}

inline gssize read_fn(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
  return take(stream, buffer, count);
}

// The task is returned in the iteration it was made in, so GTask hands it to the caller from
// an idle source on the thread-default context: never before read_async returns.
inline void read_async(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                       GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_return_int(task, take(stream, buffer, count));
  g_object_unref(task);
}

inline gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

inline void finalize(GObject* object) {
  g_bytes_unref(self(G_INPUT_STREAM(object))->bytes);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

inline void class_init(gpointer klass, gpointer) {
  parent_class = g_type_class_peek_parent(klass);
  G_OBJECT_CLASS(klass)->finalize = &finalize;
  GInputStreamClass* stream_class = G_INPUT_STREAM_CLASS(klass);
  stream_class->read_fn = &read_fn;
  stream_class->read_async = &read_async;
  stream_class->read_finish = &read_finish;
}

}  // namespace async_only_stream_detail

inline GType async_only_stream_get_type() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    const GType t = g_type_register_static_simple(
        G_TYPE_INPUT_STREAM, "KestuTestAsyncOnlyStream", sizeof(AsyncOnlyStreamClass),
        &async_only_stream_detail::class_init, sizeof(AsyncOnlyStream), nullptr, GTypeFlags{});
    g_once_init_leave(&type, t);
  }
  return type;
}

// A new stream (one reference, the caller's) that reads `bytes` to their end.
inline GInputStream* async_only_stream_new(const std::vector<std::uint8_t>& bytes) {
  auto* s = static_cast<AsyncOnlyStream*>(g_object_new(async_only_stream_get_type(), nullptr));
  s->bytes = g_bytes_new(bytes.data(), bytes.size());
  s->offset = 0;
  return G_INPUT_STREAM(s);
}

}  // namespace kestu::testing
