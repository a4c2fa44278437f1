#pragma once
// The running executable's canonical path, taken once while the program starts (before
// main), so that a binary replaced or moved later does not change what the process answers.
#include <string>

#include "kestu/util/error.hpp"

namespace kestu::path {

// The path, or why it could not be determined; the same answer for the life of the process.
[[nodiscard]] const util::Result<std::string>& starting_binary();

}  // namespace kestu::path
