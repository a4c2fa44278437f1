// layer: client. window-state.json as the client reads it: any text is read or refused with a
// reason, never a crash, and a state written reads back as itself.
#include "target.hpp"
#include "tovra/window_state.hpp"

KESTU_FUZZ_TARGET(window_state) {
  using kestu::fuzz::require;
  const auto state = tovra::parse_window_state(kestu::fuzz::text(data));
  if (!state) {
    require(!state.error().empty(), "a refusal says why");
    return;
  }
  const auto again = tovra::parse_window_state(tovra::window_state_json(*state));
  require(again.has_value() && *again == *state, "a written state reads back as itself");
}
