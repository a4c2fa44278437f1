#pragma once

namespace tovra {

struct CommandLine;

// Builds the Tovra application and hands the main thread to its event loop.
// Returns only if the event loop does, which it never does on this platform.
void run(const CommandLine& command);

}  // namespace tovra
