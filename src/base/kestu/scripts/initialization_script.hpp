#pragma once
// One script injected into a web view at document start.
#include "kestu/scripts/script_text.hpp"

namespace kestu {

struct InitializationScript {
  ScriptText script;
  // Injected into the top frame only; otherwise into every frame, iframes included.
  bool for_main_frame_only = true;

  friend bool operator==(const InitializationScript&, const InitializationScript&) = default;
};

}  // namespace kestu
