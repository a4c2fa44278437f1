#pragma once
// A visitor built from lambdas, for std::visit over the framework's message and event variants.

namespace kestu::util {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace kestu::util
