/*
 * Reads the command line once, then either finishes with an exit status right here or hands the
 * parsed command to the application.
 */
#include <cstdio>

#include "tovra/command_line.hpp"
#include "tovra/lib.hpp"
#include "tovra/service.hpp"
#include "tovra/service_host.hpp"

int main(int argc, char** argv) {
  const auto command = tovra::read_command_line(argc, argv, tovra::service_host());
  switch (command.action) {
    case tovra::CommandLine::Action::Print:
      std::fputs(command.text.c_str(), stdout);
      return 0;
    case tovra::CommandLine::Action::Refuse:
      std::fputs(command.text.c_str(), stderr);
      return tovra::kUsageStatus;
    case tovra::CommandLine::Action::ResetPermissions:
      return tovra::reset_permissions();
    case tovra::CommandLine::Action::Run:
      break;
  }
  // Only Run gets here, through its break; if this call returned, main would end with status 0.
  tovra::run(command);
}
