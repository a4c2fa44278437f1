#include "kestu/path/starting_binary.hpp"

#include "kestu/util/xdg.hpp"

namespace kestu::path {

namespace {

util::Result<std::string> take() {
  auto exe = util::xdg::current_executable();
  if (!exe) return std::unexpected(exe.error());
  return exe->string();
}

}  // namespace

const util::Result<std::string>& starting_binary() {
  static const util::Result<std::string> taken = take();
  return taken;
}

namespace {
// Takes the path during static initialisation, before main; the function-local static keeps
// the answer right for anything that asks even earlier. This file is linked into every
// program that asks for the path.
[[maybe_unused]] const util::Result<std::string>& kTakenAtStart = starting_binary();
}  // namespace

}  // namespace kestu::path
