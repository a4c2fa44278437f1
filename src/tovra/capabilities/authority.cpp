/*
 * Wraps the fallible build of the access table so that callers get either a table or a stopped
 * process.
 */
#include "tovra/capabilities/authority.hpp"

#include <cstdio>
#include <cstdlib>

namespace tovra {

kestu::RuntimeAuthority make_runtime_authority() {
  auto authority = try_make_runtime_authority();
  if (!authority) {
    std::fprintf(stderr, "the access table could not be built: %s\n", authority.error().message().c_str());
    std::abort();
  }
  return std::move(*authority);
}

}  // namespace tovra
