#pragma once
#include "kestu/util/log.hpp"

namespace kestu::runtime {
using util::fatal;
using util::log_error;
}  // namespace kestu::runtime
