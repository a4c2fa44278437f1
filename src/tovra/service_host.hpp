#pragma once

#include <string_view>

namespace tovra {

// The chat service's host (optionally host:port). Each client program compiles its own, so
// the shared library of the client's code is built once for every host.
std::string_view service_host();

}  // namespace tovra
