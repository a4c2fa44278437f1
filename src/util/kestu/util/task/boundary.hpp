#pragma once
// The one place where an exception thrown by application or plugin code is stopped: before it
// reaches a C frame (GLib, GTK and WebKit callbacks), the bottom of a worker thread or the
// event loop, any of which would end the process with std::terminate. The exception's text is
// logged; the caller answers its call with an error where there is one to answer.
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "kestu/util/log.hpp"

namespace kestu::util {

namespace detail {
void log_escaped(std::string_view where, const char* what) noexcept;
// The text of the exception in flight, or nullptr when it is not a std::exception.
const char* current_what() noexcept;
}  // namespace detail

// Runs `body`; true when it returned, false when it threw (the exception is logged with `where`).
template <class F>
bool guarded(std::string_view where, F&& body) noexcept {
  try {
    static_cast<F&&>(body)();
    return true;
  } catch (const std::exception& e) {
    detail::log_escaped(where, e.what());
  } catch (...) {
    detail::log_escaped(where, nullptr);
  }
  return false;
}

// Runs `body` and returns its value, or `fallback` when it threw.
template <class T, class F>
T guarded_or(std::string_view where, T fallback, F&& body) noexcept {
  try {
    return static_cast<F&&>(body)();
  } catch (const std::exception& e) {
    detail::log_escaped(where, e.what());
  } catch (...) {
    detail::log_escaped(where, nullptr);
  }
  return fallback;
}

// Runs `body`; when it throws, logs the exception as `guarded` does and then hands its text
// ("unknown exception" for one that is not a std::exception) to `on_throw`, which answers the
// interrupted call. `on_throw` runs behind the same boundary.
template <class F, class OnThrow>
bool guarded(std::string_view where, F&& body, OnThrow&& on_throw) noexcept {
  const char* what = nullptr;
  std::exception_ptr thrown;
  try {
    static_cast<F&&>(body)();
    return true;
  } catch (...) {
    thrown = std::current_exception();
    what = detail::current_what();
  }
  detail::log_escaped(where, what);
  // `thrown` keeps the exception, and so its text, alive until the answer is made.
  guarded(where, [&] { on_throw(std::string_view(what ? what : "unknown exception")); });
  return false;
}

// As above, with the name of the place made by `where()` only when `body` throws: a boundary
// crossed on every call should not build a text it almost never shows.
template <class Where, class F, class OnThrow>
  requires std::is_invocable_r_v<std::string, Where&>
bool guarded_named(Where&& where, F&& body, OnThrow&& on_throw) noexcept {
  std::exception_ptr thrown;
  try {
    static_cast<F&&>(body)();
    return true;
  } catch (...) {
    thrown = std::current_exception();
  }
  std::string name;
  try {
    name = where();
  } catch (...) {
    name = "unnamed boundary";
  }
  // Thrown again inside the named boundary, which logs it and hands its text on as above.
  return guarded(name, [&] { std::rethrow_exception(thrown); }, on_throw);
}

}  // namespace kestu::util
