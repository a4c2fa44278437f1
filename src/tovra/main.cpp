/*
 * Runs the client, or clears stored permission answers when `--reset-permissions` is the sole
 * argument.
 */
#include <cstring>

#include "tovra/lib.hpp"
#include "tovra/service.hpp"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--reset-permissions") == 0) return tovra::reset_permissions();
  tovra::run();
}
