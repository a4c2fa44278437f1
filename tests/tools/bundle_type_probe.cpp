// Prints what the program's own packaging marker says ("deb", ..., or "null"), so tests can
// patch a copy of a built program and see what the patched program answers.
#include <cstdio>
#include <string>

#include "kestu/process/bundle_type.hpp"

int main() {
  const auto type = kestu::bundle_type();
  std::printf("%s\n", type ? std::string(kestu::name(*type)).c_str() : "null");
  return 0;
}
