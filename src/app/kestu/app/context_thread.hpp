#pragma once
// Creating the application context on a thread of its own, with a large stack: the generated
// data are big, and building them must not depend on the main thread's stack size.
#include <functional>

#include "kestu/config/context.hpp"

namespace kestu {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "generated kestu context creation";

// Runs `create` on the context thread and joins it. A thread that cannot be started, or a
// creation that fails, is fatal with the messages start-up failures use.
Context create_context_on_thread(std::function<std::optional<Context>()> create);

}  // namespace kestu
