#pragma once
// The util layer's one error type: a description of what failed. Layers above
// wrap it into their own error enumerations.
#include <expected>
#include <string>
#include <utility>

namespace kestu::util {

struct Error {
  std::string message;
};

template <class T = void>
using Result = std::expected<T, Error>;

// The failed result of any util operation, ready to return.
inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error{std::move(message)}); }

}  // namespace kestu::util
