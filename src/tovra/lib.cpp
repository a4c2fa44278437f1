#include "tovra/lib.hpp"

namespace tovra {

void run() {}

}  // namespace tovra
