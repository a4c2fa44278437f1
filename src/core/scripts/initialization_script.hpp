#pragma once
// One script injected into a web view at document start.
#include <string>

namespace kestu {

struct InitializationScript {
  std::string script;
  // Injected into the top frame only; otherwise into every frame, iframes included.
  bool for_main_frame_only = true;

  friend bool operator==(const InitializationScript&, const InitializationScript&) = default;
};

}  // namespace kestu
