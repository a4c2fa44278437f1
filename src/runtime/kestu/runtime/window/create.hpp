#pragma once
// Creation of native windows on the main thread, and the GTK signals that become window events.
#include "kestu/runtime/desktop_runtime.hpp"

namespace kestu::runtime {

// Main thread: the GTK window of a pending window, with its signals connected, and its web view when one was asked for.
[[nodiscard]] Result<std::shared_ptr<WindowWrapper>> create_native_window(DesktopRuntime& runtime, WindowId id,
                                                                         PendingWindow pending);

// The client-area size in physical pixels.
[[nodiscard]] PhysicalSize<std::uint32_t> current_inner_size(const WindowWrapper& window);


}  // namespace kestu::runtime
