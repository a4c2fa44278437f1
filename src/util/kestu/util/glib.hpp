#pragma once
// Owning handles for what GLib hands out: a reference-counted value (a GObject, a GVariant,
// GBytes, a GUri) is a `GRef`, copied by taking another reference; a value with one owner (a
// GError, a g_free'd string, a list) is a `GOwned`, moved only. Each lets go of its value when
// it is dropped, on the thread that drops it, which for GTK objects is always the main thread.
//
// adopt() takes over a reference the caller already has, ref() adds one, sink() claims a
// floating one (a new widget, a variant fresh from g_variant_new()), and out() lends the
// address a GLib call writes its result to (`g_file_get_contents(..., error.out())`).
#include <glib-object.h>

#include <string>
#include <utility>

namespace kestu::util {

namespace glib_detail {
struct ObjectRefs {
  static void* ref(void* p) { return g_object_ref(p); }
  static void* sink(void* p) { return g_object_ref_sink(p); }
  static void unref(void* p) { g_object_unref(p); }
};
struct VariantRefs {
  static GVariant* ref(GVariant* p) { return g_variant_ref(p); }
  static GVariant* sink(GVariant* p) { return g_variant_ref_sink(p); }
  static void unref(GVariant* p) { g_variant_unref(p); }
};
struct BytesRefs {
  static GBytes* ref(GBytes* p) { return g_bytes_ref(p); }
  static void unref(GBytes* p) { g_bytes_unref(p); }
};
struct UriRefs {
  static GUri* ref(GUri* p) { return g_uri_ref(p); }
  static void unref(GUri* p) { g_uri_unref(p); }
};
}  // namespace glib_detail

// One counted reference to a GLib value; copying adds a reference, destruction drops it.
template <class T, class Refs>
class GRef {
 public:
  GRef() = default;
  // Takes over the reference the caller already holds (a "transfer full" return).
  static GRef adopt(T* p) { return GRef(p); }
  // Adds a reference of its own to a value the caller only borrows ("transfer none").
  static GRef ref(T* p) { return GRef(p ? static_cast<T*>(Refs::ref(p)) : nullptr); }
  // Claims a floating reference (a new widget or variant), or adds one to a value already sunk.
  static GRef sink(T* p)
    requires requires { Refs::sink(p); }
  {
    return GRef(p ? static_cast<T*>(Refs::sink(p)) : nullptr);
  }

  GRef(const GRef& o) : p_(o.p_ ? static_cast<T*>(Refs::ref(o.p_)) : nullptr) {}
  GRef(GRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GRef& operator=(GRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~GRef() { reset(); }

  // Drops the reference held, if any.
  void reset() {
    if (auto* p = std::exchange(p_, nullptr)) Refs::unref(p);
  }
  // The value, still owned here; null when nothing is held.
  [[nodiscard]] T* get() const { return p_; }
  // Hands the reference to the caller, who must drop it; nothing is held afterwards.
  [[nodiscard]] T* release() { return std::exchange(p_, nullptr); }
  // Drops what is held and lends the slot to a call that returns a new reference through it.
  [[nodiscard]] T** out() {
    reset();
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  explicit GRef(T* p) : p_(p) {}
  T* p_ = nullptr;
};

template <class T>
using GObjectPtr = GRef<T, glib_detail::ObjectRefs>;
using GVariantPtr = GRef<GVariant, glib_detail::VariantRefs>;
using GBytesPtr = GRef<GBytes, glib_detail::BytesRefs>;
using GUriPtr = GRef<GUri, glib_detail::UriRefs>;

// `Free` is the function that ends the value (g_error_free, g_free, g_list_free, ...).
template <class T, auto Free>
class GOwned {
 public:
  GOwned() = default;
  explicit GOwned(T* p) : p_(p) {}
  GOwned(const GOwned&) = delete;
  GOwned& operator=(const GOwned&) = delete;
  GOwned(GOwned&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GOwned& operator=(GOwned&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~GOwned() { reset(); }

  // Frees what is held and takes over `p` instead.
  void reset(T* p = nullptr) {
    if (auto* old = std::exchange(p_, p)) Free(old);
  }
  // The value, still owned here; null when nothing is held.
  [[nodiscard]] T* get() const { return p_; }
  // Hands the value to the caller, who must free it; nothing is held afterwards.
  [[nodiscard]] T* release() { return std::exchange(p_, nullptr); }
  // Frees what is held and lends the slot to a call that stores a new value through it
  // (a GError** argument, for instance).
  [[nodiscard]] T** out() {
    reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The error a fallible GLib call reports through its GError** argument.
using GErrorPtr = GOwned<GError, &g_error_free>;
// A string GLib allocated for the caller (g_strdup, g_filename_to_uri, g_variant_print, ...).
using GCharPtr = GOwned<char, &g_free>;
// A source not yet attached, or attached and still the caller's to let go of (g_source_unref).
using GSourcePtr = GOwned<GSource, &g_source_unref>;
// A NULL-terminated array of strings (g_strfreev).
using GStrvPtr = GOwned<char*, &g_strfreev>;
// A list whose cells belong to the caller but whose elements do not.
using GListPtr = GOwned<GList, &g_list_free>;

// The error's message, or `otherwise` when the call set none.
inline std::string message_of(const GErrorPtr& error, const char* otherwise) {
  return error ? std::string(error->message) : std::string(otherwise);
}

}  // namespace kestu::util
