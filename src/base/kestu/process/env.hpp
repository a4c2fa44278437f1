#pragma once
// The process environment the framework manages as state: the program's arguments and the
// AppImage variables that path resolution reads to find the resource directory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestu {

struct Env {
  std::vector<std::string> args;
  std::optional<std::string> appimage;
  std::optional<std::string> appdir;
};

// The arguments of this process, program name first. `main` hands nothing on, so they are
// read from the kernel's copy; empty if that cannot be read.
[[nodiscard]] std::vector<std::string> process_arguments();
// The kernel's form: each argument followed by a NUL.
[[nodiscard]] std::vector<std::string> split_arguments(std::string_view nul_separated);

// The arguments and variables now, with the warning about AppImage variables outside an AppImage.
[[nodiscard]] Env read_env();

}  // namespace kestu
