/*
 * Returns the host set at build time through `TOVRA_SERVICE_HOST`.
 */
#include "tovra/service_host.hpp"

namespace tovra {

std::string_view service_host() { return TOVRA_SERVICE_HOST; }

}  // namespace tovra
