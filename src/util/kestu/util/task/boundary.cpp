#include "kestu/util/task/boundary.hpp"

#include <fmt/format.h>

namespace kestu::util::detail {

void log_escaped(std::string_view where, const char* what) noexcept {
  try {
    if (what) log_error(fmt::format("{}: uncaught exception: {}", where, what));
    else log_error(fmt::format("{}: uncaught exception of an unknown type", where));
  } catch (...) {
    // Out of memory while formatting: the plain location is all that can still be said.
    log_error(where);
  }
}

const char* current_what() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace kestu::util::detail
