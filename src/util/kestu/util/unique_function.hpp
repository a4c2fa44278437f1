#pragma once
// A move-only, type-erased callable: what std::move_only_function will be,
// for a compiler that does not have it yet. It takes callables that cannot be
// copied (closures owning a one-shot sender, a unique_ptr, ...), which
// std::function refuses.
//
// Small callables whose move cannot throw live inside the object; others are
// held on the heap. Either way moving a UniqueFunction never allocates and
// never throws, so it can travel through queues and across threads freely.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace kestu::util {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
  static constexpr std::size_t kInlineSize = 4 * sizeof(void*);
  static constexpr std::size_t kInlineAlign = alignof(std::max_align_t);

  struct Ops {
    R (*invoke)(void* storage, Args&&... args);
    // Moves the callable from src into the raw storage dst and ends src's callable.
    void (*relocate)(void* dst, void* src) noexcept;
    void (*destroy)(void* storage) noexcept;
  };

  // A void signature discards whatever the target returns.
  template <class F>
  static R call(F& f, Args&&... args) {
    if constexpr (std::is_void_v<R>) {
      std::invoke(f, std::forward<Args>(args)...);
    } else {
      return std::invoke(f, std::forward<Args>(args)...);
    }
  }

  template <class F>
  static constexpr bool kStoredInline = sizeof(F) <= kInlineSize && alignof(F) <= kInlineAlign &&
                                        std::is_nothrow_move_constructible_v<F>;

  template <class F>
  struct InlineOps {
    static F& get(void* s) noexcept { return *std::launder(static_cast<F*>(s)); }
    static R invoke(void* s, Args&&... args) { return call(get(s), std::forward<Args>(args)...); }
    static void relocate(void* dst, void* src) noexcept {
      ::new (dst) F(std::move(get(src)));
      get(src).~F();
    }
    static void destroy(void* s) noexcept { get(s).~F(); }
    static constexpr Ops ops{&invoke, &relocate, &destroy};
  };

  template <class F>
  struct HeapOps {
    static F*& get(void* s) noexcept { return *std::launder(static_cast<F**>(s)); }
    static R invoke(void* s, Args&&... args) { return call(*get(s), std::forward<Args>(args)...); }
    static void relocate(void* dst, void* src) noexcept {
      ::new (dst) F*(get(src));
      get(src) = nullptr;
    }
    static void destroy(void* s) noexcept { delete get(s); }
    static constexpr Ops ops{&invoke, &relocate, &destroy};
  };

  // std::conjunction stops at the first false trait without instantiating the rest, so the
  // order matters. For F being UniqueFunction itself, asking whether it is constructible from F
  // would consider this very constructor again, which clang refuses as a constraint that
  // depends on itself. The same happens one step further away for a type that can be made from
  // a UniqueFunction (explicit T(UniqueFunction)) and is moved inside a closure: moving it
  // considers that constructor, which asks whether T converts to a UniqueFunction, which asks
  // whether T is constructible from T. Such a T is not callable, so asking that first ends the
  // question before it turns back on itself.
  template <class F>
  static constexpr bool kAcceptable =
      std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<F>, UniqueFunction>>,
                         std::is_invocable_r<R, std::decay_t<F>&, Args...>,
                         std::is_constructible<std::decay_t<F>, F>>;

 public:
  UniqueFunction() noexcept = default;
  UniqueFunction(std::nullptr_t) noexcept {}

  template <class F>
    requires kAcceptable<F>
  UniqueFunction(F&& f) {  // NOLINT: implicit on purpose, like std::function
    using D = std::decay_t<F>;
    // A null function pointer or an empty wrapper of another kind makes an
    // empty UniqueFunction rather than one that crashes when called.
    using Given = std::remove_cvref_t<F>;
    if constexpr (std::is_pointer_v<Given> || std::is_member_pointer_v<Given>) {
      if (f == nullptr) return;
    }
    if constexpr (kStoredInline<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
      ops_ = &InlineOps<D>::ops;
    } else {
      ::new (static_cast<void*>(storage_)) D*(new D(std::forward<F>(f)));
      ops_ = &HeapOps<D>::ops;
    }
  }

  UniqueFunction(UniqueFunction&& other) noexcept { take(other); }

  UniqueFunction& operator=(UniqueFunction&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }

  UniqueFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  template <class F>
    requires kAcceptable<F>
  UniqueFunction& operator=(F&& f) {
    UniqueFunction(std::forward<F>(f)).swap(*this);
    return *this;
  }

  UniqueFunction(const UniqueFunction&) = delete;
  UniqueFunction& operator=(const UniqueFunction&) = delete;

  ~UniqueFunction() { reset(); }

  void swap(UniqueFunction& other) noexcept {
    if (this == &other) return;
    UniqueFunction tmp(std::move(other));
    other = std::move(*this);
    *this = std::move(tmp);
  }

  friend void swap(UniqueFunction& a, UniqueFunction& b) noexcept { a.swap(b); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }
  friend bool operator==(const UniqueFunction& f, std::nullptr_t) noexcept { return !f; }

  // Calling an empty function is a programming error; it stops the process
  // with a message instead of jumping through a null pointer.
  R operator()(Args... args) const {
    if (ops_ == nullptr) {
      std::fputs("kestu: called an empty UniqueFunction\n", stderr);
      std::abort();
    }
    return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
  }

 private:
  void take(UniqueFunction& other) noexcept {
    if (other.ops_ != nullptr) {
      other.ops_->relocate(storage_, other.storage_);
      ops_ = std::exchange(other.ops_, nullptr);
    }
  }

  void reset() noexcept {
    if (ops_ != nullptr) {
      std::exchange(ops_, nullptr)->destroy(storage_);
    }
  }

  alignas(kInlineAlign) unsigned char storage_[kInlineSize];
  const Ops* ops_ = nullptr;
};

}  // namespace kestu::util
